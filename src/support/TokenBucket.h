#pragma once

#include <chrono>

// A rate: at most `burst` events at once, and `burst` in each `period` on
// average, as a bucket of `burst` tokens that gains one every
// period / burst. Not safe for several threads at once; the time is the
// caller's, so that a test can set it.
class TokenBucket {
public:
    using Clock = std::chrono::steady_clock;

    // Full at `start`.
    TokenBucket(int burst, Clock::duration period, Clock::time_point start);

    // Takes a token and returns true when one is left at `now`.
    bool Take(Clock::time_point now);

private:
    const int burst;
    const Clock::duration refill;  // the time one token takes to come back
    int tokens;
    Clock::time_point refilled;  // tokens gained are counted up to here
};
