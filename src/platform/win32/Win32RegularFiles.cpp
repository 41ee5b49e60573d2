#include "platform/win32/Win32RegularFiles.h"

#include <io.h>

namespace platform::win32 {

RegularFile RegularFileOf(HANDLE handle, int descriptorFlags, const char* mode) {
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(handle);
        return {};
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), descriptorFlags);
    if (descriptor < 0) {
        CloseHandle(handle);
        return {};
    }
    RegularFile opened;
    opened.file.reset(_fdopen(descriptor, mode));
    if (!opened.file) {
        _close(descriptor);  // closes the handle too
        return {};
    }
    opened.size = (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    return opened;
}

}  // namespace platform::win32
