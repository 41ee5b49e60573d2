#include "host/ESDConnectionManager.h"

#include "host/ESDBasePlugin.h"
#include "host/EventLoop.h"
#include "host/HostMessages.h"
#include "host/OutgoingQueue.h"
#include "host/SetImageFrame.h"
#include "host/SocketOutput.h"
#include "support/Log.h"

#include <websocketpp/client.hpp>
#include <websocketpp/config/core_client.hpp>

#include <memory>
#include <random>

namespace {

// The library frames and parses; the loop below moves the bytes, over a
// socket of its own. A host that breaks the protocol (a message over the size
// limit among such faults) is dropped at once rather than sent a close frame:
// the connection then keeps the fault as its error, for the log to name.
struct ClientConfig : websocketpp::config::core_client {
    typedef ClientConfig type;
    static const bool drop_on_protocol_error = true;
};

using Client = websocketpp::client<ClientConfig>;

// What the socket may hold of what was written: a few key images.
constexpr int kSocketSendBuffer = 2 * 1024 * 1024;

// The host's messages are small; a larger one ends the connection before it
// is held in memory.
constexpr std::size_t kMaxIncomingMessageSize = 1024 * 1024;

// How long the host may take to answer the handshake, and to end the
// connection once it has asked to close it.
constexpr int kHandshakeMilliseconds = 5000;

// What one read takes from the socket at most.
constexpr std::size_t kReadSize = 64 * 1024;

// One line for the log: why the connection ended, and which side ended it.
std::string WhyItEnded(const Client::connection_ptr& connection, const std::string& socketFailure) {
    if (!socketFailure.empty()) return "The connection to the host ended: " + socketFailure;
    if (!connection) return "The connection to the host ended";
    const websocketpp::lib::error_code error = connection->get_ec();
    if (error == websocketpp::processor::error::make_error_code(websocketpp::processor::error::message_too_big)) {
        return "Ended the connection to the host: it sent a message of more than " +
               std::to_string(kMaxIncomingMessageSize) + " bytes";
    }
    if (error) return "The connection to the host ended: " + error.message();
    std::string line = "The host closed the connection (code " + std::to_string(connection->get_remote_close_code());
    if (!connection->get_remote_close_reason().empty()) line += ", \"" + connection->get_remote_close_reason() + "\"";
    return line + ")";
}

}  // namespace

struct ESDConnectionManager::Endpoint {
    EventLoop loop;
    Client client;
    Client::connection_ptr connection;
    platform::SocketHandle socket = platform::kNoSocket;
    std::unique_ptr<SocketOutput> output;  // while connected
    std::string socketFailure;             // why the socket was lost, when it was
    std::function<void()> startRest;  // until it has run
    bool ended = false;
    bool closeDeadlineSet = false;
    std::random_device maskingKeys;  // a client's masking keys must be unpredictable
    OutgoingQueue outgoing{{[this] { return output ? output->Unsent() : std::size_t{0}; },
                            [this](const std::string& text) {
                                if (IsOpen()) connection->send(text, websocketpp::frame::opcode::text);
                            },
                            [this](const ImageOutbox::Image& image) {
                                ImageFile file(image.path);
                                WriteImage(image.context, file);
                            }}};
    Client::message_ptr imageMessage;  // the one an image is written into

    bool IsOpen() const {
        return !ended && connection && connection->get_state() == websocketpp::session::state::open;
    }

    // The library's frames, to the socket: its messages are its own again
    // once this returns.
    websocketpp::lib::error_code Write(const platform::SocketPart* parts, int count) {
        if (output && output->Write(parts, count)) return {};
        if (output) RecordSocketFailure();
        return websocketpp::transport::error::make_error_code(websocketpp::transport::error::pass_through);
    }

    // The socket can take more: what waits goes, then the images that wait
    // for room, while there is room.
    void Writable() {
        if (!output->Flush()) {
            RecordSocketFailure();
            End();
            return;
        }
        if (IsOpen()) {
            outgoing.SendWaitingImages();
        } else {
            outgoing.Clear();
        }
    }

    void Readable() {
        char buffer[kReadSize];
        const long long count = platform::ReceiveFromSocket(socket, buffer, sizeof buffer);
        if (count == platform::kSocketWouldBlock) return;
        if (count > 0) {
            connection->read_all(buffer, static_cast<std::size_t>(count));
            if (connection->get_state() == websocketpp::session::state::closing && !closeDeadlineSet) {
                // The host asked to close, and the answer went: it ends the connection, or the deadline does.
                closeDeadlineSet = true;
                loop.RunAfter(kHandshakeMilliseconds, [this] { End(); });
            }
            return;
        }
        if (count == platform::kSocketFailed) {
            RecordSocketFailure();
            connection->fatal_error();
        } else {
            connection->eof();
        }
        End();  // in case the library was not reading, and so said nothing
    }

    // The first failure is the one the log names: later calls only find
    // the socket gone.
    void RecordSocketFailure() {
        if (socketFailure.empty()) socketFailure = platform::LastSocketError();
    }

    // Once: as soon as the host has the registration, or before the log
    // says why there was none.
    void StartRest() {
        if (!startRest) return;
        const std::function<void()> once = std::move(startRest);
        startRest = nullptr;
        once();
    }

    // Once, however the connection ends: the log says why, and the loop stops.
    void End() {
        if (!ended) {
            ended = true;
            StartRest();
            LogLine(EscapeControlCharacters(WhyItEnded(connection, socketFailure)));
            outgoing.Clear();
        }
        loop.Stop();
    }

    void WriteImage(const std::string& context, ImageFile& image) {
        if (!IsOpen()) return;
        // Framed and masked here, straight into the library's message: the
        // library would copy a megabyte of Base64 into a second buffer and
        // mask it byte by byte. The message is the last image's once the
        // library is done with it: its megabyte is ready, not asked for and
        // filled anew.
        if (!imageMessage || imageMessage.use_count() > 1) {
            imageMessage = connection->get_message(websocketpp::frame::opcode::text, 0);
        }
        const Client::message_ptr& message = imageMessage;
        websocketpp::frame::masking_key_type key;
        key.i = maskingKeys();
        std::string header;
        try {
            if (!WriteSetImageFrame(header, message->get_raw_payload(), context, image,
                                    {static_cast<unsigned char>(key.c[0]), static_cast<unsigned char>(key.c[1]),
                                     static_cast<unsigned char>(key.c[2]), static_cast<unsigned char>(key.c[3])})) {
                return;
            }
        } catch (const std::exception&) {
            return;  // out of memory, or a context the JSON library cannot write: this image is lost
        }
        message->set_header(header);
        message->set_prepared(true);
        connection->send(message);
    }
};

ESDConnectionManager::ESDConnectionManager(int port, const std::string& pluginUuid, const std::string& registerEvent,
                                           ESDBasePlugin* plugin)
    : port(port), pluginUuid(pluginUuid), registerEvent(registerEvent), endpoint(new Endpoint), plugin(plugin) {}

ESDConnectionManager::~ESDConnectionManager() = default;

void ESDConnectionManager::Run(const std::function<void()>& startRest) {
    Endpoint& end = *endpoint;
    Client& client = end.client;
    end.startRest = startRest;
    try {
        client.clear_access_channels(websocketpp::log::alevel::all);
        client.clear_error_channels(websocketpp::log::elevel::all);
        client.set_max_message_size(kMaxIncomingMessageSize);
        websocketpp::lib::error_code error;
        end.connection = client.get_connection("ws://127.0.0.1:" + std::to_string(port), error);
        if (error) {
            end.StartRest();
            return;
        }

        end.socket = platform::ConnectToLoopback(port, kSocketSendBuffer);
        if (end.socket == platform::kNoSocket) {
            const std::string why = platform::LastSocketError();
            end.StartRest();
            LogLine(EscapeControlCharacters("The connection to the host ended: " + why));
            return;
        }
        end.output = std::make_unique<SocketOutput>([&end](const platform::SocketPart* parts, int count) {
            return platform::SendSocketParts(end.socket, parts, count);
        });

        Client::connection_ptr& connection = end.connection;
        connection->set_write_handler([&end](websocketpp::connection_hdl, const char* data, std::size_t size) {
            const platform::SocketPart part{data, size};
            return end.Write(&part, 1);
        });
        connection->set_vector_write_handler(
            [&end](websocketpp::connection_hdl, const std::vector<websocketpp::transport::buffer>& buffers) {
                // As many parts as one send takes; the rest in later calls.
                platform::SocketPart parts[platform::kMostSocketParts];
                for (std::size_t first = 0; first < buffers.size(); first += platform::kMostSocketParts) {
                    int count = 0;
                    for (std::size_t i = first; i < buffers.size() && count < platform::kMostSocketParts; ++i) {
                        parts[count++] = {buffers[i].buf, buffers[i].len};
                    }
                    if (websocketpp::lib::error_code failed = end.Write(parts, count)) return failed;
                }
                return websocketpp::lib::error_code();
            });
        connection->set_open_handler([this, &end](websocketpp::connection_hdl) {
            end.connection->send(BuildRegistrationMessage(registerEvent, pluginUuid), websocketpp::frame::opcode::text);
            // The saved positions live there; the answer comes as didReceiveGlobalSettings.
            end.connection->send(BuildContextMessage("getGlobalSettings", pluginUuid),
                                 websocketpp::frame::opcode::text);
            end.StartRest();
        });
        connection->set_message_handler([this](websocketpp::connection_hdl, Client::message_ptr message) {
            if (!message || message->get_opcode() != websocketpp::frame::opcode::text) return;
            DispatchHostMessage(*plugin, message->get_payload());
        });
        const auto ended = [&end](websocketpp::connection_hdl) { end.End(); };
        connection->set_close_handler(ended);
        connection->set_fail_handler(ended);
        // A host that does not read gets no pong rather than a queue that grows for it.
        connection->set_ping_handler(
            [&end](websocketpp::connection_hdl, std::string) { return end.outgoing.HasRoom(); });

        end.loop.RunAfter(kHandshakeMilliseconds, [&end] {
            if (end.connection->get_state() == websocketpp::session::state::connecting) {
                end.socketFailure = "the host did not answer the handshake";
                end.End();
            }
        });
        client.connect(connection);
        if (!end.ended &&
            !end.loop.Run({end.socket, [&end] { return end.output->Unsent() > 0; }, [&end] { end.Readable(); },
                           [&end] { end.Writable(); }})) {
            LogLine("The connection to the host ended: its loop could not wait");
        }
    } catch (const std::exception& error) {  // websocketpp::exception, or the standard library's
        // The connection is over; start-up ends the process.
        end.StartRest();
        LogLine(EscapeControlCharacters(std::string("The connection to the host ended: ") + error.what()));
    }
    // The host sees the end at once, not when the process has ended.
    end.output.reset();
    platform::CloseSocket(end.socket);
    end.socket = platform::kNoSocket;
}

void ESDConnectionManager::SendShowAlert(const std::string& context) { SendText(BuildShowAlertMessage(context)); }

void ESDConnectionManager::SendGlobalSettings(const nlohmann::json& settings) {
    SendText(BuildContextMessage("setGlobalSettings", pluginUuid, settings));
}

void ESDConnectionManager::SendText(const std::string& text) { endpoint->outgoing.SendText(text); }

void ESDConnectionManager::RunAfter(int milliseconds, std::function<void()> work) {
    if (endpoint->IsOpen()) endpoint->loop.RunAfter(milliseconds, std::move(work));
}

void ESDConnectionManager::RunOnConnectionThread(std::function<void()> work) { endpoint->loop.Post(std::move(work)); }

void ESDConnectionManager::SendImageFile(ImageFile& image, const std::string& context) {
    if (endpoint->outgoing.SendsImagesAtOnce()) {
        endpoint->WriteImage(context, image);
        return;
    }
    // Sent once the socket has taken enough of what waits.
    endpoint->outgoing.QueueImage(context, image.Path());
}
