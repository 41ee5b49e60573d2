#include "support/TokenBucket.h"

#include <algorithm>

TokenBucket::TokenBucket(int burst, Clock::duration period, Clock::time_point start)
    : burst(burst), refill(period / burst), tokens(burst), refilled(start) {}

bool TokenBucket::Take(Clock::time_point now) {
    if (tokens < burst && now - refilled >= refill) {
        const auto gained = (now - refilled) / refill;
        tokens = static_cast<int>(std::min<decltype(gained)>(burst, tokens + gained));
        refilled += gained * refill;
    }
    // A full bucket gains nothing while it waits: the next token comes back
    // a whole refill after the one taken now.
    if (tokens == burst) refilled = now;
    if (tokens == 0) return false;
    --tokens;
    return true;
}
