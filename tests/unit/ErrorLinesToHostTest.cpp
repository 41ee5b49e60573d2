#include "host/ErrorLinesToHost.h"

#include "host/HostMessages.h"
#include "support/Log.h"
#include "support/LogFile.h"
#include "ConsoleCapture.h"
#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string Error(int n) { return "error " + std::to_string(n); }

// Error lines go to the host a few a minute, on a clock the test turns; every
// line, sent or not, is in the file.
TEST(ErrorLinesToHostTest, AFewAMinuteReachTheHostAndEveryLineTheFile) {
    const fs::path dir = MakeTempDirectory("deckmouse-errors");
    ASSERT_TRUE(StartLogFile(dir.string(), LogFile::kCap));
    auto now = TokenBucket::Clock::time_point() + 1h;
    std::vector<std::string> sent;
    ErrorLinesToHost toHost([&sent](const std::string& message) { sent.push_back(message); }, [&now] { return now; });
    ForwardErrorsTo([&toHost](const std::string& line) { toHost.Forward(line); });

    const std::string console = ConsoleOutputOf([&now] {
        for (int n = 0; n < 5; ++n) LogError(Error(n));  // three at once; 3 and 4 over the rate
        LogLine("a line that is no error");
        now += 19s;
        LogError(Error(5));  // no token back yet
        now += 1s;
        LogError(Error(6));  // one back after a third of the minute
        now += 60s;
        for (int n = 7; n < 12; ++n) LogError(Error(n));  // the whole rate back: three, then none
    });
    ForwardErrorsTo(nullptr);

    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], R"({"event":"logMessage","payload":{"message":"error 0"}})");
    std::vector<std::string> expected;
    for (const int n : {0, 1, 2, 6, 7, 8, 9}) expected.push_back(BuildLogMessage(Error(n)));
    EXPECT_EQ(sent, expected);

    std::ifstream in(dir / "logs" / "deckmouse.log");
    std::vector<std::string> filed;
    for (std::string line; std::getline(in, line);) filed.push_back(line.substr(line.find(' ') + 1));
    std::vector<std::string> all;
    for (int n = 0; n < 5; ++n) all.push_back(Error(n));
    all.push_back("a line that is no error");
    for (int n = 5; n < 12; ++n) all.push_back(Error(n));
    EXPECT_EQ(filed, all);
    std::string expectedConsole;
    for (const std::string& line : all) expectedConsole += line + "\n";
    EXPECT_EQ(console, expectedConsole);

    in.close();
    RemoveTempDirectoryOnce(dir);
}

}  // namespace
