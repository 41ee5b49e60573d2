#include "platform/Platform.h"
#include "platform/posix/PosixRegularFiles.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace platform {

bool MakeFolder(const std::string& path) {
    if (path.find('\0') != std::string::npos) return false;
    const std::string native = posix::NativePath(path);
    if (mkdir(native.c_str(), 0755) != 0 && errno != EEXIST) return false;
    struct stat status;
    return stat(native.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

RegularFile OpenFileForAppending(const std::string& path) {
    if (path.find('\0') != std::string::npos) return {};
    const std::string native = posix::NativePath(path);
    // A device is not even opened (opening a serial line raises its control
    // lines); the descriptor is looked at again in case the name was swapped.
    // O_NONBLOCK makes the open of a FIFO without a reader fail at once.
    struct stat status;
    if (stat(native.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) return {};
    const int descriptor =
        open(native.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (descriptor < 0) return {};
    return posix::RegularFileOf(descriptor, "ab");
}

bool RenameReplacing(const std::string& from, const std::string& to) {
    if (from.find('\0') != std::string::npos || to.find('\0') != std::string::npos) return false;
    return std::rename(posix::NativePath(from).c_str(), posix::NativePath(to).c_str()) == 0;
}

}  // namespace platform
