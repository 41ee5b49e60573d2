#pragma once

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

// A new, empty directory under the system's temporary folder.
inline std::filesystem::path MakeTempDirectory(const std::string& prefix) {
    std::random_device random;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (;;) {
        const auto path = std::filesystem::temp_directory_path() /
                          (prefix + "-" + std::to_string(stamp) + "-" + std::to_string(random()));
        if (std::filesystem::create_directory(path)) return path;
    }
}

// Removes what it can of `dir`, listed once. A file the process still has
// open, such as the log file, which stays open until the process ends, is
// still listed on Windows after its removal, and keeps its folder there:
// remove_all would go round it for ever.
inline void RemoveTempDirectoryOnce(const std::filesystem::path& dir) {
    std::error_code ignored;
    std::vector<std::filesystem::path> entries;
    for (std::filesystem::recursive_directory_iterator it(dir, ignored), end; !ignored && it != end;
         it.increment(ignored)) {
        entries.push_back(it->path());
    }
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) std::filesystem::remove(*entry, ignored);
    std::filesystem::remove(dir, ignored);
}
