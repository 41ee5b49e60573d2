#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The plugin's TCP connection to the host on 127.0.0.1, non-blocking, and a
// socket that another thread writes a byte to, to end a wait on it: the
// connection's thread waits on both at once.
namespace platform {

using SocketHandle = std::intptr_t;
constexpr SocketHandle kNoSocket = -1;

// What a read or write gives besides a count of bytes.
constexpr long long kSocketWouldBlock = -1;  // nothing to read, or no room to write, now
constexpr long long kSocketFailed = -2;      // the connection is lost; LastSocketError says why

// Connects to 127.0.0.1:`port` at once, without a resolver, and makes the
// socket non-blocking, without Nagle's delay (a key image must not wait
// behind it) and with room for `sendBufferBytes` unread by the host (the
// system caps it). kNoSocket when that fails.
SocketHandle ConnectToLoopback(int port, int sendBufferBytes);

// A datagram socket on loopback that sends to itself, non-blocking.
SocketHandle OpenWakeSocket();

// The most parts one send takes, and sockets one wait watches.
constexpr int kMostSocketParts = 64;
constexpr int kMostSocketWaits = 4;

struct SocketPart {
    const char* data;
    std::size_t size;
};

// Hands the socket as much of `parts` (the first kMostSocketParts), in
// order, as it takes now, in one call: the count of bytes taken,
// kSocketWouldBlock or kSocketFailed.
long long SendSocketParts(SocketHandle socket, const SocketPart* parts, int count);

// Reads what has arrived, up to `capacity` bytes: their count, 0 once the
// peer has ended the stream, kSocketWouldBlock or kSocketFailed.
long long ReceiveFromSocket(SocketHandle socket, char* buffer, std::size_t capacity);

// One socket to wait on, and what the wait found.
struct SocketWait {
    SocketHandle socket;
    bool wantsToWrite;
    bool readable = false;  // also when the socket has failed or the peer hung up
    bool writable = false;
};

// Waits until a socket of `waits` can be read (or written, where it wants
// to), or `timeoutMs` have passed (-1: no end). False when the wait itself
// fails, or when `count` passes kMostSocketWaits.
bool WaitForSockets(SocketWait* waits, int count, int timeoutMs);

void CloseSocket(SocketHandle socket);

// The system's words for the last socket call that failed on this thread.
std::string LastSocketError();

}  // namespace platform
