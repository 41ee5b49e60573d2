#include "ImageMessages.h"

#include "BlockingHost.h"
#include "support/Base64.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>

std::string WillAppear(const std::string& context) {
    return nlohmann::json{{"event", "willAppear"},
                          {"context", context},
                          {"payload", {{"settings", {{"my_mouse_event", "MOUSE_CURSOR_MOVE"}}}}}}
        .dump();
}

std::string BackgroundUpdate(const std::string& context, const std::string& path) {
    return nlohmann::json{{"event", "sendToPlugin"}, {"context", context}, {"payload", {{"background-image", path}}}}
        .dump();
}

std::optional<SetImageParts> SplitSetImage(std::string_view message) {
    constexpr std::string_view head = R"({"context":")";
    constexpr std::string_view middle = R"(","event":"setImage","payload":{"image":"data:image/png;base64,)";
    constexpr std::string_view tail = R"(","target":0}})";
    if (message.substr(0, head.size()) != head) return std::nullopt;
    const std::size_t split = message.find(middle, head.size());
    if (split == std::string_view::npos || message.size() < split + middle.size() + tail.size() ||
        message.substr(message.size() - tail.size()) != tail) {
        return std::nullopt;
    }
    const std::string_view context = message.substr(head.size(), split - head.size());
    if (context.find_first_of("\"\\") != std::string_view::npos) return std::nullopt;
    const std::size_t start = split + middle.size();
    return SetImageParts{context, message.substr(start, message.size() - tail.size() - start)};
}

std::string Base64Of(const std::string& bytes) {
    return EncodeBase64(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<std::int32_t>(bytes.size()));
}

std::string ImageBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 131 + i / 977);
    return bytes;
}

std::string ReceiveImage(BlockingHost& host) {
    for (;;) {
        std::string message = host.Receive();
        if (SplitSetImage(message)) return message;
        if (!AsksForSettings(message)) throw std::runtime_error("not a key image: " + message.substr(0, 200));
    }
}

bool ShowsFileBytes(BlockingHost& host, const std::string& update, const std::string& bytes) {
    host.Send(update);
    return SplitSetImage(ReceiveImage(host))->base64 == Base64Of(bytes);
}

bool AsksForSettings(const std::string& message) {
    const nlohmann::json parsed = nlohmann::json::parse(message, nullptr, false);
    if (!parsed.is_object()) return false;
    const auto event = parsed.find("event");
    return event != parsed.end() && (*event == "getSettings" || *event == "getGlobalSettings");
}
