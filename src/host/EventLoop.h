#pragma once

#include "platform/HostSocket.h"

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

// The connection's thread: it waits on the host's socket and runs what is
// due, timers and work handed in from other threads, one at a time. It waits
// in one system call, and only for what is there: an idle loop takes no time.
class EventLoop {
public:
    // What the loop does with the socket it watches.
    struct Watched {
        platform::SocketHandle socket;
        std::function<bool()> wantsToWrite;  // asked before every wait
        std::function<void()> readable;      // something arrived, or the socket failed
        std::function<void()> writable;
    };

    EventLoop() = default;
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Runs on the calling thread until Stop, watching `watched`. False at
    // once when the loop cannot wait (no wake socket).
    bool Run(const Watched& watched);

    // Ends Run once what runs now returns; timers not yet due are dropped.
    // Call it on the loop's thread.
    void Stop() { stopped = true; }

    // Runs `work` once `milliseconds` have passed, after the work already due
    // then. Call it on the loop's thread.
    void RunAfter(int milliseconds, std::function<void()> work);

    // Runs `work` on the loop's thread, after what is already waiting there;
    // from any thread. Dropped when the loop is not running.
    void Post(std::function<void()> work);

private:
    using Clock = std::chrono::steady_clock;

    void RunPosted();
    void RunDueTimers();
    int MillisecondsToNextTimer() const;

    platform::SocketHandle wake = platform::kNoSocket;
    bool stopped = false;
    std::multimap<Clock::time_point, std::function<void()>> timers;  // equal times in the order set
    std::mutex postedMutex;
    bool running = false;                       // guarded by postedMutex
    std::vector<std::function<void()>> posted;  // guarded by postedMutex
};
