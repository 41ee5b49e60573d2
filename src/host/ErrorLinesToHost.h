#pragma once

#include "support/TokenBucket.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>

// The plugin's error lines (LogError) for the host's own log, as logMessage:
// the host keeps them where a user of any host can find them, even where the
// plugin's standard output goes nowhere. A few a minute at most, so that a
// key pressed over and over cannot fill the host's log: kBurst at once, and
// kBurst a minute on average. Lines beyond that are in the plugin's own log
// only.
class ErrorLinesToHost {
public:
    static constexpr int kBurst = 3;
    static constexpr std::chrono::minutes kPeriod{1};

    using Clock = std::function<TokenBucket::Clock::time_point()>;
    // Hands a whole logMessage text on; from any thread.
    using Send = std::function<void(const std::string& message)>;

    explicit ErrorLinesToHost(Send send, Clock clock = TokenBucket::Clock::now);

    // From any thread.
    void Forward(const std::string& line);

private:
    const Send send;
    const Clock clock;
    std::mutex mutex;
    TokenBucket rate;
};
