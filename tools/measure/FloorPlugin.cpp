// The floor: the least a plugin can do for deckmouse_measure's job, as fast
// as it can be done on the plugin's own libraries. It registers, and answers a
// settings page's "background-image" with the setImage of that file's bytes;
// nothing else. One thread and a blocking socket: websocketpp (its iostream
// transport) for the handshake and what the host sends; each image read in
// one call, straight into the frame, encoded and masked in one pass, and
// handed to the socket in one writev. Built as deckmouse_floor, and as
// deckmouse_floor_guarded, which first starts the plugin's guardian the way
// the plugin does, so that the guardian's own cost can be told apart. Never
// shipped.
//
//   deckmouse_floor -port P -pluginUUID U -registerEvent E -info JSON
#include "host/SetImageFrame.h"
#include "main/CommandLine.h"
#include "support/FileLoading.h"
#if defined(DECKMOUSE_FLOOR_GUARDED)
#include "main/Guardian.h"
#include "plugin/GuardianLink.h"
#include "platform/Platform.h"
#endif

#include <websocketpp/client.hpp>
#include <websocketpp/config/core_client.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

namespace {

using Client = websocketpp::client<websocketpp::config::core_client>;

int gSocket = -1;

bool WriteAll(iovec* parts, int count) {
    while (count > 0) {
        ssize_t written = writev(gSocket, parts, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (; count > 0 && static_cast<std::size_t>(written) >= parts->iov_len; ++parts, --count) {
            written -= static_cast<ssize_t>(parts->iov_len);
        }
        if (count > 0) {
            parts->iov_base = static_cast<char*>(parts->iov_base) + written;
            parts->iov_len -= static_cast<std::size_t>(written);
        }
    }
    return true;
}

// The text between `"<name>":"` and the next quote: the host's messages need
// no JSON parser for this job.
std::string_view StringMember(std::string_view message, std::string_view name) {
    const std::string key = "\"" + std::string(name) + "\":\"";
    const std::size_t start = message.find(key);
    if (start == std::string_view::npos) return {};
    const std::size_t end = message.find('"', start + key.size());
    return end == std::string_view::npos ? std::string_view() : message.substr(start + key.size(), end - start - key.size());
}

void SendImage(std::random_device& maskingKeys, std::string_view context, const std::string& path) {
    ImageFile image(path);
    // Kept: the next image of the same size needs no new memory.
    static std::string header, payload;
    const std::uint32_t key = maskingKeys();
    std::array<unsigned char, 4> mask;
    std::memcpy(mask.data(), &key, mask.size());
    if (!WriteSetImageFrame(header, payload, std::string(context), image, mask)) return;
    iovec parts[] = {{header.data(), header.size()}, {payload.data(), payload.size()}};
    WriteAll(parts, 2);
}

}  // namespace

int main(int argc, const char* argv[]) {
#if defined(DECKMOUSE_FLOOR_GUARDED)
    if (platform::OpenGuardianPipe(argc, argv)) return RunGuardian();
#endif
    const std::optional<CommandLine> line = ParseCommandLine(argc, argv);
    if (!line) return 1;
#if defined(DECKMOUSE_FLOOR_GUARDED)
    StartGuardianLink(RunGuardian);
#endif
    gSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(line->port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(gSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 1;
    const int on = 1;
    setsockopt(gSocket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

    std::random_device maskingKeys;
    Client client;
    client.clear_access_channels(websocketpp::log::alevel::all);
    client.clear_error_channels(websocketpp::log::elevel::all);
    websocketpp::lib::error_code error;
    Client::connection_ptr connection = client.get_connection("ws://127.0.0.1:" + std::to_string(line->port), error);
    if (error) return 1;
    connection->set_write_handler([](websocketpp::connection_hdl, const char* data, std::size_t size) {
        iovec part{const_cast<char*>(data), size};
        WriteAll(&part, 1);
        return websocketpp::lib::error_code();
    });
    connection->set_open_handler([&](websocketpp::connection_hdl) {
        connection->send(R"({"event":")" + line->registerEvent + R"(","uuid":")" + line->pluginUuid + R"("})");
    });
    connection->set_message_handler([&](websocketpp::connection_hdl, Client::message_ptr message) {
        const std::string& text = message->get_payload();
        const std::string_view path = StringMember(text, "background-image");
        if (!path.empty()) SendImage(maskingKeys, StringMember(text, "context"), std::string(path));
    });
    client.connect(connection);

    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = read(gSocket, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        connection->read_all(buffer, static_cast<std::size_t>(count));
    }
    return 0;
}
