#include "host/EventLoop.h"

namespace {

// Work that raises is dropped, as a host message whose operation raises: the
// connection goes on.
void RunGuarded(const std::function<void()>& work) {
    try {
        work();
    } catch (...) {
    }
}

}  // namespace

EventLoop::~EventLoop() { platform::CloseSocket(wake); }

bool EventLoop::Run(const Watched& watched) {
    // Made here, not before: a start-up makes it while the host answers.
    if (wake == platform::kNoSocket) wake = platform::OpenWakeSocket();
    if (wake == platform::kNoSocket) return false;
    {
        std::lock_guard<std::mutex> guard(postedMutex);
        running = true;
    }
    stopped = false;
    char drained[64];
    while (!stopped) {
        RunPosted();
        RunDueTimers();
        if (stopped) break;
        platform::SocketWait waits[] = {{watched.socket, watched.wantsToWrite()}, {wake, false}};
        if (!platform::WaitForSockets(waits, 2, MillisecondsToNextTimer())) break;
        if (waits[1].readable) {
            while (platform::ReceiveFromSocket(wake, drained, sizeof drained) > 0) {
            }
        }
        if (waits[0].writable) watched.writable();
        if (waits[0].readable && !stopped) watched.readable();
    }
    std::lock_guard<std::mutex> guard(postedMutex);
    running = false;
    posted.clear();
    timers.clear();
    return true;
}

void EventLoop::RunAfter(int milliseconds, std::function<void()> work) {
    timers.emplace(Clock::now() + std::chrono::milliseconds(milliseconds), std::move(work));
}

void EventLoop::Post(std::function<void()> work) {
    std::lock_guard<std::mutex> guard(postedMutex);
    if (!running) return;
    posted.push_back(std::move(work));
    // One byte wakes the wait; more would only be read and thrown away.
    if (posted.size() == 1) {
        const char byte = 0;
        const platform::SocketPart part{&byte, 1};
        platform::SendSocketParts(wake, &part, 1);
    }
}

void EventLoop::RunPosted() {
    std::vector<std::function<void()>> due;
    {
        std::lock_guard<std::mutex> guard(postedMutex);
        due.swap(posted);
    }
    for (const std::function<void()>& work : due) {
        if (stopped) return;
        RunGuarded(work);
    }
}

void EventLoop::RunDueTimers() {
    const Clock::time_point now = Clock::now();
    // One at a time from the front: a timer may set new ones, due now too.
    while (!stopped && !timers.empty() && timers.begin()->first <= now) {
        const std::function<void()> work = std::move(timers.begin()->second);
        timers.erase(timers.begin());
        RunGuarded(work);
    }
}

int EventLoop::MillisecondsToNextTimer() const {
    if (timers.empty()) return -1;
    const Clock::duration left = timers.begin()->first - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    // Rounded up: a wait that ends early would only wait again.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}
