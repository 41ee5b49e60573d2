#include "platform/Platform.h"
#include "platform/win32/Win32RegularFiles.h"

#include <windows.h>
#include <fcntl.h>

namespace platform {

bool MakeFolder(const std::string& path) {
    if (path.find('\0') != std::string::npos) return false;
    if (!CreateDirectoryA(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

RegularFile OpenFileForAppending(const std::string& path) {
    if (path.find('\0') != std::string::npos) return {};
    // Shared as fopen shares, and for deleting, so that the user may read or
    // remove the file while it is open. Without security attributes the
    // handle is not inherited. Its attributes are read to tell its type.
    const HANDLE handle = CreateFileA(path.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    return win32::RegularFileOf(handle, _O_WRONLY | _O_APPEND | _O_BINARY, "ab");
}

bool RenameReplacing(const std::string& from, const std::string& to) {
    if (from.find('\0') != std::string::npos || to.find('\0') != std::string::npos) return false;
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace platform
