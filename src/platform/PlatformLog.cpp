#include "platform/PlatformLog.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<LogSink> gSink{nullptr};

void ToSink(const std::string& line, bool failure) {
    if (const LogSink sink = gSink.load()) sink(line, failure);
}

}  // namespace

void SetLogSink(LogSink sink) { gSink.store(sink); }

void LogNote(const std::string& line) { ToSink(line, false); }

void LogFailure(const std::string& line) { ToSink(line, true); }

}  // namespace platform
