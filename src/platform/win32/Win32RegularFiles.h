#pragma once

#include "platform/Platform.h"

#include <windows.h>

// What the Windows file functions share.
namespace platform::win32 {

// The open `handle` as a stream in `mode` (its descriptor opened with
// `descriptorFlags`), with its size, when it is a file on a disk; otherwise
// closes it and returns no file. A directory, console, serial line or pipe
// is told apart by its type and attributes.
RegularFile RegularFileOf(HANDLE handle, int descriptorFlags, const char* mode);

}  // namespace platform::win32
