#pragma once

#include <chrono>
#include <string>

// `time` in UTC as ISO 8601 to the millisecond, "2026-12-11T11:26:07.123Z":
// one text that reads the same wherever the log is read, whatever the time
// zone of the machine that wrote it.
std::string UtcTimestamp(std::chrono::system_clock::time_point time);
