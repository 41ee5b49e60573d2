#include "plugin/key/CommandNames.h"

#include "support/Log.h"

#include <cstring>
#include <iterator>

namespace {

struct CommandName {
    const char* identifier;
    const char* english;
};

// The settings page's own names, taken from its table by the build.
constexpr CommandName kNames[] = {
#include "CommandNames.inc"
};

}  // namespace

std::string NameOfCommand(const std::string& identifier) {
    for (const CommandName& name : kNames) {
        if (identifier == name.identifier) return std::string(name.english) + " (" + identifier + ")";
    }
    return EscapeControlCharacters(identifier);
}
