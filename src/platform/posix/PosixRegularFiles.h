#pragma once

#include "platform/Platform.h"

#include <string>

// What the POSIX file functions share.
namespace platform::posix {

// `path` with backslashes as forward slashes: the plugin passes paths in
// Windows notation.
std::string NativePath(std::string path);

// The open `descriptor` as a stream in `mode`, with its size, when it is a
// regular file; otherwise closes it and returns no file.
RegularFile RegularFileOf(int descriptor, const char* mode);

}  // namespace platform::posix
