#pragma once

#include "platform/Platform.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The plugin's log file, "deckmouse.log" in the folder `logs`, kept to about
// `cap` bytes: a write that would take it past `cap` first renames it
// "deckmouse.1.log" (in place of an older one) and starts a new
// "deckmouse.log", so that two files at most hold the log. The log hands it
// whole lines (LineLog), so each line lies whole in one file; a write longer
// than `cap` goes alone into a new file. A file left by an earlier run is
// written on, its length counted.
class LogFile {
public:
    static constexpr std::uint64_t kCap = 1024 * 1024;
    static constexpr const char* kFolderName = "logs";
    static constexpr const char* kFileName = "deckmouse.log";
    static constexpr const char* kOlderFileName = "deckmouse.1.log";

    // Makes `logs` where missing and opens the file; null, with `why` saying
    // what could not be done, when either fails.
    static std::unique_ptr<LogFile> Open(const std::string& logs, std::uint64_t cap, std::string& why);

    // Writes all `size` bytes; false when they could not be (they are lost).
    // While the file cannot be renamed (Windows refuses while another
    // program holds it without sharing), lines go on into it, and the rename
    // is tried again at the next write.
    bool Write(const char* data, std::size_t size);

private:
    LogFile(std::string current, std::string older, std::uint64_t cap, platform::RegularFile file);

    void StartNewFile();

    const std::string current;
    const std::string older;
    const std::uint64_t cap;
    platform::RegularFile file;  // its size counts what is in the file
};
