#include "host/SocketOutput.h"

#include <algorithm>

bool SocketOutput::Write(const platform::SocketPart* parts, int count) {
    long long taken = 0;
    // What is kept goes first: nothing may overtake it.
    if (Unsent() == 0 && !lost && !Taken(send(parts, count), taken)) return false;
    if (lost) return false;
    for (int i = 0; i < count; ++i) {
        const std::size_t skipped = std::min(parts[i].size, static_cast<std::size_t>(taken));
        taken -= static_cast<long long>(skipped);
        kept.append(parts[i].data + skipped, parts[i].size - skipped);
    }
    return true;
}

bool SocketOutput::Flush() {
    if (lost) return false;
    if (Unsent() == 0) return true;
    const platform::SocketPart rest{kept.data() + handedOver, Unsent()};
    long long taken = 0;
    if (!Taken(send(&rest, 1), taken)) return false;
    handedOver += static_cast<std::size_t>(taken);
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

bool SocketOutput::Taken(long long outcome, long long& taken) {
    if (outcome == platform::kSocketFailed) {
        lost = true;
        kept.clear();
        handedOver = 0;
        return false;
    }
    taken = outcome == platform::kSocketWouldBlock ? 0 : outcome;
    return true;
}
