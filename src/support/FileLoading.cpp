#include "support/FileLoading.h"

#include "support/Log.h"

ImageFile::ImageFile(const std::string& path) : path(path), opened(platform::OpenRegularFile(path)) {
    if (!opened.file) {
        LogError("Unable to open file " + EscapeControlCharacters(path));
    } else if (opened.size > kMaxImageFileSize) {
        LogError("Memory error!");
        opened = platform::RegularFile();
    } else {
        // Read once, straight into the caller's memory: a buffer of the
        // stream's own would be one more copy and more calls.
        std::setvbuf(opened.file.get(), nullptr, _IONBF, 0);
    }
}

std::size_t ImageFile::ReadAll(unsigned char* destination) {
    if (!opened.file) return 0;
    const std::size_t read = std::fread(destination, 1, Size(), opened.file.get());
    opened = platform::RegularFile();
    return read;
}
