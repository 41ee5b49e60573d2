#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

class ESDBasePlugin;

// The JSON texts exchanged with the host, apart from the socket that carries them.

// {"event":<registerEvent>,"uuid":<pluginUuid>}
std::string BuildRegistrationMessage(const std::string& registerEvent, const std::string& pluginUuid);

// {"context":<context>,"event":<event>,"payload":<payload>}, without "payload"
// when it is null: the shape of every command that names a key or dial.
// Raises the library's type error for a text that is not valid UTF-8.
std::string BuildContextMessage(const std::string& event, const std::string& context,
                                const nlohmann::json& payload = nullptr);

// {"context":<context>,"event":"showAlert"}: the host's warning sign on the key.
// Raises the library's type error for a context that is not valid UTF-8.
std::string BuildShowAlertMessage(const std::string& context);

// {"event":"logMessage","payload":{"message":<line>}}: a line for the host's
// own log. Bytes of `line` that are not valid UTF-8 (a file name from the
// settings may hold any) become U+FFFD, so that it never raises.
std::string BuildLogMessage(const std::string& line);

// Decodes one text message and calls the matching operation of the plugin.
// Never raises: a message that cannot be handled, or whose operation raises,
// is dropped. A didReceiveGlobalSettings that is no JSON document but names
// its event before its fault (EventOfBrokenMessage) reaches the plugin with
// null settings, as one whose settings are not an object does.
void DispatchHostMessage(ESDBasePlugin& plugin, const std::string& text);
