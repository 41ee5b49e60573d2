#include "host/SocketOutput.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// A socket that takes, at each send, what its script says: a count of bytes
// at most, or kSocketWouldBlock, or kSocketFailed. With the script run out it
// takes everything.
struct ScriptedSocket {
    std::deque<long long> script;
    std::string received;
    int sends = 0;

    SocketOutput::Send Send() {
        return [this](const platform::SocketPart* parts, int count) -> long long {
            ++sends;
            long long room = -3;  // everything
            if (!script.empty()) {
                room = script.front();
                script.pop_front();
            }
            if (room == platform::kSocketWouldBlock || room == platform::kSocketFailed) return room;
            long long taken = 0;
            for (int i = 0; i < count; ++i) {
                const std::size_t part =
                    room < 0 ? parts[i].size : std::min<std::size_t>(parts[i].size, static_cast<std::size_t>(room - taken));
                received.append(parts[i].data, part);
                taken += static_cast<long long>(part);
            }
            return taken;
        };
    }
};

bool Write(SocketOutput& output, const std::vector<std::string>& texts) {
    std::vector<platform::SocketPart> parts;
    for (const std::string& text : texts) parts.push_back({text.data(), text.size()});
    return output.Write(parts.data(), static_cast<int>(parts.size()));
}

TEST(SocketOutputTest, WhatTheSocketDoesNotTakeIsKeptAndGoesFirstInOrder) {
    struct Case {
        const char* name;
        std::deque<long long> script;  // the socket's room at each send
        std::size_t unsentAfterWrites;
        int flushes;  // until nothing is unsent
    };
    const std::vector<Case> cases = {
        {"every write taken whole", {}, 0, 0},
        {"the first write cut inside its second part", {5}, 16, 1},
        {"the socket full at the first write", {platform::kSocketWouldBlock}, 21, 1},
        {"taken a few bytes at a time", {2, 3, 4, 1}, 19, 4},
        {"full, then a flush that finds it still full", {0, platform::kSocketWouldBlock, 7}, 21, 3},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ScriptedSocket socket;
        socket.script = row.script;
        SocketOutput output(socket.Send());
        ASSERT_TRUE(Write(output, {"head", "-payload-"}));
        const int sendsAfterFirst = socket.sends;
        ASSERT_TRUE(Write(output, {"tail", "!", "end"}));
        EXPECT_EQ(output.Unsent(), row.unsentAfterWrites);
        if (output.Unsent() > 0) {
            EXPECT_EQ(socket.sends, sendsAfterFirst) << "a write overtook what was kept";
        }
        int flushes = 0;
        while (output.Unsent() > 0 && flushes < 10) {
            ASSERT_TRUE(output.Flush());
            ++flushes;
        }
        EXPECT_EQ(flushes, row.flushes);
        EXPECT_EQ(socket.received, "head-payload-tail!end");
        ASSERT_TRUE(Write(output, {"next"}));
        EXPECT_EQ(socket.received, "head-payload-tail!endnext") << "an empty output writes at once";
    }
}

TEST(SocketOutputTest, ALostConnectionTakesNothingMore) {
    for (const bool atFlush : {false, true}) {
        SCOPED_TRACE(atFlush ? "lost at a flush" : "lost at a write");
        ScriptedSocket socket;
        socket.script = atFlush ? std::deque<long long>{platform::kSocketWouldBlock, platform::kSocketFailed}
                                : std::deque<long long>{platform::kSocketFailed};
        SocketOutput output(socket.Send());
        EXPECT_EQ(Write(output, {"first"}), atFlush);
        if (atFlush) {
            EXPECT_FALSE(output.Flush());
        }
        const int sends = socket.sends;
        EXPECT_FALSE(Write(output, {"second"}));
        EXPECT_FALSE(output.Flush());
        EXPECT_EQ(socket.sends, sends);
        EXPECT_EQ(output.Unsent(), 0u) << "nothing is held for a connection that is gone";
        EXPECT_EQ(socket.received, "");
    }
}

}  // namespace
