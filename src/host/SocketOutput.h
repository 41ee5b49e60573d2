#pragma once

#include "platform/HostSocket.h"

#include <cstddef>
#include <functional>
#include <string>

// What goes to the host's socket: handed over at once, as far as the socket
// takes it, in one call; the rest is kept, in order, and handed over as the
// socket takes more. Only what the socket did not take is copied.
class SocketOutput {
public:
    // Hands the socket what it takes of `parts` now, as
    // platform::SendSocketParts does: bytes, kSocketWouldBlock or kSocketFailed.
    using Send = std::function<long long(const platform::SocketPart* parts, int count)>;

    explicit SocketOutput(Send send) : send(std::move(send)) {}

    // False once the connection is lost: nothing is handed over after that.
    bool Write(const platform::SocketPart* parts, int count);

    // Hands over what is kept, as far as the socket takes it; for when the
    // socket can take more. False once the connection is lost.
    bool Flush();

    // Bytes written and not yet handed to the socket.
    std::size_t Unsent() const { return kept.size() - handedOver; }

private:
    // What a send gave, as bytes taken; false when the connection is lost.
    bool Taken(long long outcome, long long& taken);

    Send send;
    std::string kept;  // what the socket did not take, from handedOver on
    std::size_t handedOver = 0;
    bool lost = false;
};
