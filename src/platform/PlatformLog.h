#pragma once

#include <string>

// Notes the platform layer has for the user, such as why an input path is not
// used. The layer sits below the plugin's log, so the plugin hands it a sink
// at start-up; until then the notes go nowhere.
namespace platform {

// `failure`: the line says that something failed (LogFailure).
using LogSink = void (*)(const std::string& line, bool failure);

void SetLogSink(LogSink sink);

// One line to the sink, if there is one.
void LogNote(const std::string& line);

// One line about something that failed, such as an input path lost, to the
// sink, if there is one: the plugin reports those to the host too.
void LogFailure(const std::string& line);

}  // namespace platform
