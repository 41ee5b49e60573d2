#include "platform/HostSocket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <algorithm>

namespace platform {

namespace {

// Winsock is started once, for the life of the process.
bool StartWinsock() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

SOCKET Native(SocketHandle socket) { return static_cast<SOCKET>(socket); }

SOCKET OpenSocket(int type, int protocol) {
    if (!StartWinsock()) return INVALID_SOCKET;
    // Not inherited: a process the plugin starts must not hold the host's connection.
    return WSASocketW(AF_INET, type, protocol, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
}

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool MakeNonBlocking(SOCKET socket) {
    u_long on = 1;
    return ioctlsocket(socket, FIONBIO, &on) == 0;
}

SocketHandle Failed(SOCKET socket) {
    const int error = WSAGetLastError();
    closesocket(socket);
    WSASetLastError(error);
    return kNoSocket;
}

long long Outcome(int result, DWORD count) {
    if (result == 0) return static_cast<long long>(count);
    const int error = WSAGetLastError();
    return error == WSAEWOULDBLOCK || error == WSAEINTR ? kSocketWouldBlock : kSocketFailed;
}

}  // namespace

SocketHandle ConnectToLoopback(int port, int sendBufferBytes) {
    const SOCKET socket = OpenSocket(SOCK_STREAM, IPPROTO_TCP);
    if (socket == INVALID_SOCKET) return kNoSocket;
    const sockaddr_in address = Loopback(port);
    if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || !MakeNonBlocking(socket)) {
        return Failed(socket);
    }
    const BOOL on = TRUE;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    setsockopt(socket, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&sendBufferBytes), sizeof sendBufferBytes);
    return static_cast<SocketHandle>(socket);
}

SocketHandle OpenWakeSocket() {
    const SOCKET socket = OpenSocket(SOCK_DGRAM, IPPROTO_UDP);
    if (socket == INVALID_SOCKET) return kNoSocket;
    sockaddr_in address = Loopback(0);
    int size = sizeof address;
    if (bind(socket, reinterpret_cast<const sockaddr*>(&address), size) != 0 ||
        getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        connect(socket, reinterpret_cast<const sockaddr*>(&address), size) != 0 || !MakeNonBlocking(socket)) {
        return Failed(socket);
    }
    return static_cast<SocketHandle>(socket);
}

long long SendSocketParts(SocketHandle socket, const SocketPart* parts, int count) {
    // The first ones, where there are more: a write takes what it can anyway.
    WSABUF buffers[kMostSocketParts];
    count = std::min(count, kMostSocketParts);
    for (int i = 0; i < count; ++i) {
        buffers[i].buf = const_cast<char*>(parts[i].data);
        buffers[i].len = static_cast<ULONG>(parts[i].size);  // a message stays under 16 MiB
    }
    DWORD sent = 0;
    const int result = WSASend(Native(socket), buffers, static_cast<DWORD>(count), &sent, 0, nullptr, nullptr);
    return Outcome(result, sent);
}

long long ReceiveFromSocket(SocketHandle socket, char* buffer, std::size_t capacity) {
    WSABUF part{static_cast<ULONG>(capacity), buffer};
    DWORD received = 0;
    DWORD flags = 0;
    const int result = WSARecv(Native(socket), &part, 1, &received, &flags, nullptr, nullptr);
    return Outcome(result, received);
}

bool WaitForSockets(SocketWait* waits, int count, int timeoutMs) {
    WSAPOLLFD descriptors[kMostSocketWaits];
    if (count > kMostSocketWaits) return false;
    for (int i = 0; i < count; ++i) {
        descriptors[i] = {};
        descriptors[i].fd = Native(waits[i].socket);
        descriptors[i].events = static_cast<SHORT>(POLLRDNORM | (waits[i].wantsToWrite ? POLLWRNORM : 0));
    }
    if (WSAPoll(descriptors, static_cast<ULONG>(count), timeoutMs) == SOCKET_ERROR) return false;
    for (int i = 0; i < count; ++i) {
        waits[i].readable = (descriptors[i].revents & (POLLRDNORM | POLLHUP | POLLERR | POLLNVAL)) != 0;
        waits[i].writable = (descriptors[i].revents & POLLWRNORM) != 0;
    }
    return true;
}

void CloseSocket(SocketHandle socket) {
    if (socket != kNoSocket) closesocket(Native(socket));
}

std::string LastSocketError() {
    const int error = WSAGetLastError();
    char text[256] = {};
    const DWORD size = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
    std::string words(text, size);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.')) words.pop_back();
    return words.empty() ? "Winsock error " + std::to_string(error) : words;
}

}  // namespace platform
