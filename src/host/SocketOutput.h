#pragma once

#include "platform/HostSocket.h"

#include <cstddef>
#include <string>

// What goes to the host's socket: handed over at once, as far as the socket
// takes it, in one call; the rest is kept, in order, and handed over as the
// socket takes more. Only what the socket did not take is copied.
class SocketOutput {
public:
    explicit SocketOutput(platform::SocketHandle socket) : socket(socket) {}

    // False when the connection is lost (LastFailure says why); nothing is
    // written after that.
    bool Write(const platform::SocketPart* parts, int count);

    // Hands over what is kept, as far as the socket takes it; for when the
    // socket can take more. False when the connection is lost.
    bool Flush();

    // Bytes written and not yet handed to the socket.
    std::size_t Unsent() const { return kept.size() - handedOver; }

    const std::string& LastFailure() const { return failure; }

private:
    bool Lost();

    platform::SocketHandle socket;
    std::string kept;           // what the socket did not take, from handedOver on
    std::size_t handedOver = 0;
    std::string failure;
};
