#include "host/EventLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// A socket to watch that nothing arrives on until a byte is sent to it: a
// wake socket of the test's own.
struct QuietSocket {
    platform::SocketHandle handle = platform::OpenWakeSocket();
    ~QuietSocket() { platform::CloseSocket(handle); }

    void Poke() const {
        const char byte = 1;
        const platform::SocketPart part{&byte, 1};
        platform::SendSocketParts(handle, &part, 1);
    }
    void Drain() const {
        char bytes[16];
        while (platform::ReceiveFromSocket(handle, bytes, sizeof bytes) > 0) {
        }
    }
};

EventLoop::Watched Watching(const QuietSocket& socket, std::vector<std::string>& seen) {
    return {socket.handle, [] { return false; },
            [&socket, &seen] {
                socket.Drain();
                seen.push_back("readable");
            },
            [&seen] { seen.push_back("writable"); }};
}

TEST(EventLoopTest, TimersRunByTheirTimeAndInTheOrderSetAndNoneAfterAStop) {
    QuietSocket socket;
    ASSERT_NE(socket.handle, platform::kNoSocket);
    EventLoop loop;
    std::vector<std::string> seen;
    const Clock::time_point start = Clock::now();
    Clock::time_point stopped;
    loop.RunAfter(40, [&] { seen.push_back("40 ms, first set"); });
    loop.RunAfter(20, [&] {
        seen.push_back("20 ms");
        loop.RunAfter(0, [&] { seen.push_back("set by a timer, at once"); });
    });
    loop.RunAfter(40, [&] { seen.push_back("40 ms, set second"); });
    loop.RunAfter(60, [&] {
        seen.push_back("60 ms, stops");
        stopped = Clock::now();
        loop.Stop();
    });
    loop.RunAfter(60, [&] { seen.push_back("60 ms too, after the stop"); });
    loop.RunAfter(5000, [&] { seen.push_back("5 s"); });
    ASSERT_TRUE(loop.Run(Watching(socket, seen)));
    EXPECT_EQ(seen, (std::vector<std::string>{"20 ms", "set by a timer, at once", "40 ms, first set",
                                              "40 ms, set second", "60 ms, stops"}));
    EXPECT_GE(stopped - start, milliseconds(60));
}

TEST(EventLoopTest, WorkPostedFromAnotherThreadWakesTheLoopAndRunsInOrder) {
    QuietSocket socket;
    EventLoop loop;
    std::vector<std::string> seen;
    loop.Post([&] { seen.push_back("before the loop ran"); });
    std::promise<void> running;
    loop.RunAfter(0, [&] { running.set_value(); });
    std::thread poster([&] {
        running.get_future().wait();
        std::this_thread::sleep_for(milliseconds(30));  // the loop waits, with no timer to end its wait
        loop.Post([&] { seen.push_back("first"); });
        loop.Post([&] { throw std::runtime_error("raised"); });
        loop.Post([&] {
            seen.push_back("second");
            loop.Stop();
        });
        loop.Post([&] { seen.push_back("after the stop"); });
    });
    ASSERT_TRUE(loop.Run(Watching(socket, seen)));
    poster.join();
    loop.Post([&] { seen.push_back("after the loop ended"); });
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
}

TEST(EventLoopTest, TheWatchedSocketIsHandedWhatItIsReadyFor) {
    QuietSocket socket;
    EventLoop loop;
    std::vector<std::string> seen;
    EventLoop::Watched watched = Watching(socket, seen);
    bool wantsToWrite = true;
    watched.wantsToWrite = [&] { return wantsToWrite; };
    watched.writable = [&] {
        seen.push_back("writable");
        wantsToWrite = false;  // once: what waited has gone
        socket.Poke();
    };
    const auto readable = watched.readable;
    watched.readable = [&] {
        readable();
        loop.Stop();
    };
    ASSERT_TRUE(loop.Run(watched));
    EXPECT_EQ(seen, (std::vector<std::string>{"writable", "readable"}));
}

}  // namespace
