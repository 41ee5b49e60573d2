#include "support/JsonMembers.h"

#include <algorithm>
#include <stdexcept>

namespace {

bool RefuseDeepNesting(int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
    if (depth > kMaxJsonDepth) throw std::length_error("JSON nested too deeply");
    return true;
}

// How deeply arrays and objects nest in the text, counted outside strings;
// what is no JSON is counted as far as it goes.
int NestingDepth(const std::string& text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// The member `name` of the container when both are objects, else null.
template <typename Json>
Json* FindObjectMember(Json& container, const std::string& name) {
    if (!container.is_object()) return nullptr;
    const auto member = container.find(name);
    return member == container.end() || !member->is_object() ? nullptr : &*member;
}

}  // namespace

bool GetObjectMember(const nlohmann::json& container, const std::string& name, nlohmann::json& destination) {
    const nlohmann::json* member = FindObjectMember(container, name);
    if (member == nullptr) return false;
    nlohmann::json copy = *member;
    destination.swap(copy);
    return true;
}

bool TakeObjectMember(nlohmann::json& container, const std::string& name, nlohmann::json& destination) {
    nlohmann::json* member = FindObjectMember(container, name);
    if (member == nullptr) return false;
    destination = std::move(*member);
    return true;
}

std::string GetStringMember(const nlohmann::json& container, const std::string& name, const std::string& fallback) {
    if (!container.is_object()) return fallback;
    const auto member = container.find(name);
    if (member == container.end() || !member->is_string()) return fallback;
    return member->get_ref<const std::string&>();
}

nlohmann::json ParseJsonDocument(const std::string& text) {
    // Measured before it is parsed: the parser then builds the document
    // without calling back at every value, which costs more than the parse.
    if (NestingDepth(text) > kMaxJsonDepth) throw std::length_error("JSON nested too deeply");
    return nlohmann::json::parse(text);
}

nlohmann::json ParseJsonDocument(std::FILE* file) {
    return nlohmann::json::parse(file, RefuseDeepNesting);
}
