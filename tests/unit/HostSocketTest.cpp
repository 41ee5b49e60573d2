#include "platform/HostSocket.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The calls the connection's loop counts on, over a socket that sends to
// itself: what a send reports is what went, and an empty socket says so.
TEST(HostSocketTest, ASendReportsWhatWentAndAReadGetsItInOrder) {
    const platform::SocketHandle socket = platform::OpenWakeSocket();
    ASSERT_NE(socket, platform::kNoSocket);
    char buffer[64];
    EXPECT_EQ(platform::ReceiveFromSocket(socket, buffer, sizeof buffer), platform::kSocketWouldBlock);

    const std::string head = "head", body = "-and-body";
    const platform::SocketPart parts[] = {{head.data(), head.size()}, {body.data(), body.size()}};
    EXPECT_EQ(platform::SendSocketParts(socket, parts, 2), static_cast<long long>(head.size() + body.size()));

    platform::SocketWait waits[] = {{socket, true}};
    ASSERT_TRUE(platform::WaitForSockets(waits, 1, 5000));
    EXPECT_TRUE(waits[0].readable);
    EXPECT_TRUE(waits[0].writable);
    const long long count = platform::ReceiveFromSocket(socket, buffer, sizeof buffer);
    ASSERT_GT(count, 0);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(count)), "head-and-body");

    waits[0] = {socket, false};
    ASSERT_TRUE(platform::WaitForSockets(waits, 1, 0));
    EXPECT_FALSE(waits[0].readable) << "read, nothing is left";
    EXPECT_FALSE(waits[0].writable) << "not asked for";
    platform::CloseSocket(socket);
}

}  // namespace
