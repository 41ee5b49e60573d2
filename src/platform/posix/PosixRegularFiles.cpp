#include "platform/posix/PosixRegularFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace platform::posix {

std::string NativePath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

RegularFile RegularFileOf(int descriptor, const char* mode) {
    struct stat status;
    RegularFile opened;
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) opened.file.reset(fdopen(descriptor, mode));
    if (!opened.file) {
        close(descriptor);
        return {};
    }
    opened.size = static_cast<std::uint64_t>(status.st_size);
    return opened;
}

}  // namespace platform::posix
