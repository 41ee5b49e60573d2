#pragma once

#include <stdexcept>
#include <string>

class KeyFeedback;

// A press that cannot do its job for a reason of the key's own settings: a
// number that does not read, a modifier, button, slot or monitor that names
// nothing, steps that do not parse, a command the plugin does not know.
// what() is the log's line, which names the command.
class KeyCannotWork : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The line in the log and the host's alert on the key: without the alert a
// key that cannot work looks exactly like one that works.
void ReportKeyCannotWork(KeyFeedback& feedback, const std::string& context, const std::string& why);
