#include "host/HostMessages.h"

#include "host/BrokenMessage.h"
#include "host/ESDBasePlugin.h"
#include "support/JsonMembers.h"
#include "support/Log.h"

namespace {

void DispatchEnvelope(ESDBasePlugin& plugin, nlohmann::json& document) {
    const std::string event = GetStringMember(document, "event", "");
    const std::string context = GetStringMember(document, "context", "");
    const std::string action = GetStringMember(document, "action", "");
    const std::string device = GetStringMember(document, "device", "");
    nlohmann::json payload;
    TakeObjectMember(document, "payload", payload);

    if (event == "keyDown") {
        plugin.OnKeyDown(action, context, payload, device);
    } else if (event == "keyUp") {
        plugin.OnKeyUp(action, context, payload, device);
    } else if (event == "willAppear") {
        plugin.OnWillAppear(action, context, payload, device);
    } else if (event == "willDisappear") {
        plugin.OnWillDisappear(action, context, payload, device);
    } else if (event == "deviceDidConnect") {
        nlohmann::json deviceInfo;
        TakeObjectMember(document, "deviceInfo", deviceInfo);
        plugin.OnDeviceDidConnect(device, deviceInfo);
    } else if (event == "deviceDidDisconnect") {
        plugin.OnDeviceDidDisconnect(device);
    } else if (event == "sendToPlugin") {
        plugin.OnSendToPlugin(action, context, payload, device);
    } else if (event == "propertyInspectorDidAppear") {
        plugin.OnPropertyInspectorDidAppear(action, context, device);
    } else if (event == "propertyInspectorDidDisappear") {
        plugin.OnPropertyInspectorDidDisappear(action, context, device);
    } else if (event == "dialRotate") {
        plugin.OnDialRotate(action, context, payload, device);
    } else if (event == "dialDown") {
        plugin.OnDialDown(action, context, payload, device);
    } else if (event == "dialUp") {
        plugin.OnDialUp(action, context, payload, device);
    } else if (event == "touchTap") {
        plugin.OnTouchTap(action, context, payload, device);
    } else if (event == "titleParametersDidChange") {
        plugin.OnTitleParametersDidChange(action, context, payload);
    } else if (event == "didReceiveSettings") {
        plugin.OnDidReceiveSettings(action, context, payload, device);
    } else if (event == "didReceiveGlobalSettings") {
        nlohmann::json settings;
        TakeObjectMember(payload, "settings", settings);
        plugin.OnDidReceiveGlobalSettings(settings);
    }
}

}  // namespace

std::string BuildRegistrationMessage(const std::string& registerEvent, const std::string& pluginUuid) {
    return nlohmann::json{{"event", registerEvent}, {"uuid", pluginUuid}}.dump();
}

std::string BuildContextMessage(const std::string& event, const std::string& context, const nlohmann::json& payload) {
    nlohmann::json message{{"context", context}, {"event", event}};
    if (!payload.is_null()) message["payload"] = payload;
    return message.dump();
}

std::string BuildShowAlertMessage(const std::string& context) { return BuildContextMessage("showAlert", context); }

std::string BuildLogMessage(const std::string& line) {
    const nlohmann::json message{{"event", "logMessage"}, {"payload", {{"message", line}}}};
    return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void DispatchHostMessage(ESDBasePlugin& plugin, const std::string& text) {
    // The host is never answered; a message that cannot be handled is dropped.
    nlohmann::json document;
    try {
        document = ParseJsonDocument(text);
    } catch (...) {
        // Except an answer with the global settings: it says the host holds
        // settings the plugin could not read, which a save must not overwrite.
        try {
            if (EventOfBrokenMessage(text) == "didReceiveGlobalSettings") plugin.OnDidReceiveGlobalSettings(nullptr);
        } catch (...) {
        }
        return;
    }
    try {
        DispatchEnvelope(plugin, document);
    } catch (...) {
    }
}
