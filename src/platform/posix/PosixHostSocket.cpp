#include "platform/HostSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

#if defined(MSG_NOSIGNAL)
constexpr int kNoSignal = MSG_NOSIGNAL;
#else
constexpr int kNoSignal = 0;  // macOS: SO_NOSIGPIPE on the socket instead
#endif

bool MakeNonBlocking(int descriptor) {
    const int flags = fcntl(descriptor, F_GETFL);
    return flags >= 0 && fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) == 0;
}

int OpenSocket(int type) {
    const int descriptor = socket(AF_INET, type, 0);
    if (descriptor < 0) return -1;
    fcntl(descriptor, F_SETFD, FD_CLOEXEC);
#if defined(SO_NOSIGPIPE)
    const int on = 1;
    setsockopt(descriptor, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
    return descriptor;
}

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

SocketHandle Failed(int descriptor) {
    const int error = errno;
    close(descriptor);
    errno = error;
    return kNoSocket;
}

long long Outcome(ssize_t count) {
    if (count >= 0) return count;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? kSocketWouldBlock : kSocketFailed;
}

}  // namespace

SocketHandle ConnectToLoopback(int port, int sendBufferBytes) {
    const int descriptor = OpenSocket(SOCK_STREAM);
    if (descriptor < 0) return kNoSocket;
    const sockaddr_in address = Loopback(port);
    int connected;
    do {
        connected = connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (connected != 0 && errno == EINTR);
    if (connected != 0 || !MakeNonBlocking(descriptor)) return Failed(descriptor);
    const int on = 1;
    setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    setsockopt(descriptor, SOL_SOCKET, SO_SNDBUF, &sendBufferBytes, sizeof sendBufferBytes);
    return descriptor;
}

SocketHandle OpenWakeSocket() {
    const int descriptor = OpenSocket(SOCK_DGRAM);
    if (descriptor < 0) return kNoSocket;
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    if (bind(descriptor, reinterpret_cast<const sockaddr*>(&address), size) != 0 ||
        getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        connect(descriptor, reinterpret_cast<const sockaddr*>(&address), size) != 0 || !MakeNonBlocking(descriptor)) {
        return Failed(descriptor);
    }
    return descriptor;
}

long long SendSocketParts(SocketHandle socket, const SocketPart* parts, int count) {
    // The first ones, where there are more: a write takes what it can anyway.
    iovec vectors[kMostSocketParts];
    count = std::min(count, kMostSocketParts);
    for (int i = 0; i < count; ++i) vectors[i] = {const_cast<char*>(parts[i].data), parts[i].size};
    msghdr message{};
    message.msg_iov = vectors;
    message.msg_iovlen = static_cast<decltype(message.msg_iovlen)>(count);
    return Outcome(sendmsg(static_cast<int>(socket), &message, kNoSignal));
}

long long ReceiveFromSocket(SocketHandle socket, char* buffer, std::size_t capacity) {
    return Outcome(recv(static_cast<int>(socket), buffer, capacity, 0));
}

bool WaitForSockets(SocketWait* waits, int count, int timeoutMs) {
    pollfd descriptors[kMostSocketWaits];
    if (count > kMostSocketWaits) return false;
    for (int i = 0; i < count; ++i) {
        descriptors[i] = {static_cast<int>(waits[i].socket),
                          static_cast<short>(POLLIN | (waits[i].wantsToWrite ? POLLOUT : 0)), 0};
    }
    const int ready = poll(descriptors, static_cast<nfds_t>(count), timeoutMs);
    if (ready < 0) return errno == EINTR;
    for (int i = 0; i < count; ++i) {
        waits[i].readable = (descriptors[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
        waits[i].writable = (descriptors[i].revents & POLLOUT) != 0;
    }
    return true;
}

void CloseSocket(SocketHandle socket) {
    if (socket != kNoSocket) close(static_cast<int>(socket));
}

std::string LastSocketError() { return std::strerror(errno); }

}  // namespace platform
