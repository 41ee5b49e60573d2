#include "support/LogFile.h"

#include "support/PluginPaths.h"

#include <cstdio>

std::unique_ptr<LogFile> LogFile::Open(const std::string& logs, std::uint64_t cap, std::string& why) {
    if (!platform::MakeFolder(logs)) {
        why = "cannot make the folder " + logs;
        return nullptr;
    }
    const std::string current = ChildPath(logs, kFileName);
    platform::RegularFile file = platform::OpenFileForAppending(current);
    if (!file.file) {
        why = "cannot write " + current;
        return nullptr;
    }
    return std::unique_ptr<LogFile>(new LogFile(current, ChildPath(logs, kOlderFileName), cap, std::move(file)));
}

LogFile::LogFile(std::string current, std::string older, std::uint64_t cap, platform::RegularFile file)
    : current(std::move(current)), older(std::move(older)), cap(cap), file(std::move(file)) {}

void LogFile::StartNewFile() {
    file = platform::RegularFile();  // closed first: Windows renames no open file
    platform::RenameReplacing(current, older);
    file = platform::OpenFileForAppending(current);
}

bool LogFile::Write(const char* data, std::size_t size) {
    if (file.file && file.size > 0 && file.size + size > cap) StartNewFile();
    if (!file.file) file = platform::OpenFileForAppending(current);
    if (!file.file) return false;
    const std::size_t written = std::fwrite(data, 1, size, file.file.get());
    file.size += written;
    return written == size && std::fflush(file.file.get()) == 0;
}
