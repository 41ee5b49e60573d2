#include "host/SocketOutput.h"

#include <algorithm>

bool SocketOutput::Write(const platform::SocketPart* parts, int count) {
    if (!failure.empty()) return false;
    long long taken = 0;
    if (Unsent() == 0) {
        taken = platform::SendSocketParts(socket, parts, count);
        if (taken == platform::kSocketFailed) return Lost();
        if (taken == platform::kSocketWouldBlock) taken = 0;
    }
    for (int i = 0; i < count; ++i) {
        const std::size_t skipped = std::min(parts[i].size, static_cast<std::size_t>(taken));
        taken -= static_cast<long long>(skipped);
        kept.append(parts[i].data + skipped, parts[i].size - skipped);
    }
    return true;
}

bool SocketOutput::Flush() {
    if (!failure.empty()) return false;
    if (Unsent() == 0) return true;
    const platform::SocketPart rest{kept.data() + handedOver, Unsent()};
    const long long taken = platform::SendSocketParts(socket, &rest, 1);
    if (taken == platform::kSocketFailed) return Lost();
    if (taken > 0) handedOver += static_cast<std::size_t>(taken);
    if (Unsent() == 0) {
        kept.clear();
        handedOver = 0;
    } else if (handedOver > kept.size() / 2) {
        // What was handed over goes once it is most of what is held.
        kept.erase(0, handedOver);
        handedOver = 0;
    }
    return true;
}

bool SocketOutput::Lost() {
    failure = platform::LastSocketError();
    if (failure.empty()) failure = "the socket failed";
    kept.clear();
    handedOver = 0;
    return false;
}
