#pragma once

#include "platform/Platform.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The largest image file that is read: hundreds of times a key image (a
// 144x144 PNG takes tens of kilobytes), and small enough that the plugin's
// memory stays bounded whatever file it is pointed at.
constexpr std::uint64_t kMaxImageFileSize = 16 * 1024 * 1024;

// An image file, opened for reading and measured. Failures are reported in
// the log as errors (LogError), one line each: a file that cannot be opened (missing, no
// access, not a regular file, or a path holding a NUL character) as "Unable
// to open file <path>"; one larger than kMaxImageFileSize as "Memory error!",
// like a file that does not fit in memory.
class ImageFile {
public:
    explicit ImageFile(const std::string& path);

    // True when the file opened and holds at least one byte to send.
    bool HasContent() const { return opened.file && opened.size > 0; }

    // The size measured when it opened.
    std::size_t Size() const { return static_cast<std::size_t>(opened.size); }

    const std::string& Path() const { return path; }

    // Reads the file, up to the size measured, into `destination`, which
    // has room for Size() bytes, in one call, and closes it. Returns the
    // count read: less than Size() when the file shrank since it opened,
    // nothing when it is not open.
    std::size_t ReadAll(unsigned char* destination);

private:
    std::string path;
    platform::RegularFile opened;
};
