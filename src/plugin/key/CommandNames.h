#pragma once

#include <string>

// A key command for a log line, named as the settings page names it in
// English, beside its identifier: "Click at a position (MOUSE_CLICK_AT)".
// An identifier the page does not name is given alone, its control
// characters escaped (it comes from the key's settings).
std::string NameOfCommand(const std::string& identifier);
