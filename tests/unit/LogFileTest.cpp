#include "support/LogFile.h"

#include "support/Log.h"
#include "ConsoleCapture.h"
#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// "line 00\n" to "line 99\n": eight bytes each.
std::string Line(int n) { return std::string("line ") + (n < 10 ? "0" : "") + std::to_string(n) + "\n"; }

std::string Lines(int from, int to) {
    std::string text;
    for (int n = from; n < to; ++n) text += Line(n);
    return text;
}

class LogFileTest : public testing::Test {
protected:
    void SetUp() override { dir = MakeTempDirectory("deckmouse-logfile"); }
    void TearDown() override { RemoveTempDirectoryOnce(dir); }

    std::unique_ptr<LogFile> Open(std::uint64_t cap) {
        std::string why;
        std::unique_ptr<LogFile> file = LogFile::Open((dir / "logs").string(), cap, why);
        EXPECT_TRUE(file) << why;
        return file;
    }

    fs::path dir;
};

TEST_F(LogFileTest, PastTheCapTheFileBecomesTheOlderOneAndTheOldestLinesGo) {
    // Twelve lines fill 96 of 100 bytes; the thirteenth starts a new file.
    const std::unique_ptr<LogFile> file = Open(100);
    ASSERT_TRUE(file);
    for (int n = 0; n < 30; ++n) ASSERT_TRUE(file->Write(Line(n).data(), Line(n).size())) << n;

    EXPECT_EQ(NamesIn(dir / "logs"), (std::vector<std::string>{"deckmouse.1.log", "deckmouse.log"}));
    EXPECT_EQ(ReadAll(dir / "logs" / "deckmouse.1.log"), Lines(12, 24)) << "lines 0 to 11 should be gone";
    EXPECT_EQ(ReadAll(dir / "logs" / "deckmouse.log"), Lines(24, 30));
}

TEST_F(LogFileTest, AWriteLongerThanTheCapGoesWholeIntoAFileOfItsOwn) {
    const std::unique_ptr<LogFile> file = Open(100);
    ASSERT_TRUE(file);
    const std::string first = Lines(0, 3);
    const std::string longLine = std::string(150, 'x') + "\n";
    const std::string after = Line(3);
    ASSERT_TRUE(file->Write(first.data(), first.size()));
    ASSERT_TRUE(file->Write(longLine.data(), longLine.size()));
    ASSERT_TRUE(file->Write(after.data(), after.size()));
    EXPECT_EQ(ReadAll(dir / "logs" / "deckmouse.1.log"), longLine);
    EXPECT_EQ(ReadAll(dir / "logs" / "deckmouse.log"), after);
}

TEST_F(LogFileTest, AFileLeftByAnEarlierRunIsWrittenOnAndCounted) {
    fs::create_directory(dir / "logs");
    std::ofstream(dir / "logs" / "deckmouse.log", std::ios::binary) << Lines(0, 11);  // 88 bytes
    const std::unique_ptr<LogFile> file = Open(100);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Write(Line(11).data(), Line(11).size()));  // 96: fits
    ASSERT_TRUE(file->Write(Line(12).data(), Line(12).size()));  // 104: a new file
    EXPECT_EQ(ReadAll(dir / "logs" / "deckmouse.1.log"), Lines(0, 12));
    EXPECT_EQ(ReadAll(dir / "logs" / "deckmouse.log"), Line(12));
}

// Through the log itself: lines many times the cap, grouped by its writer
// as it likes, end in two files whose lines are whole, in order, and the
// last ones written.
TEST_F(LogFileTest, TheLogKeepsTwoFilesOfWholeTimestampedLines) {
    ASSERT_TRUE(StartLogFile(dir.string(), 2000));
    constexpr int kLines = 1000;
    const std::string console = ConsoleOutputOf([] {
        for (int n = 0; n < kLines; ++n) LogLine("line " + std::to_string(n));
    });
    EXPECT_EQ(LinesOf(console).front(), "line 0") << "standard output has no timestamps";

    EXPECT_EQ(NamesIn(dir / "logs"), (std::vector<std::string>{"deckmouse.1.log", "deckmouse.log"}));
    const std::string older = ReadAll(dir / "logs" / "deckmouse.1.log");
    const std::string newer = ReadAll(dir / "logs" / "deckmouse.log");
    ASSERT_FALSE(older.empty());
    ASSERT_FALSE(newer.empty());
    EXPECT_EQ(older.back(), '\n');
    EXPECT_EQ(newer.back(), '\n');
    const std::regex stamped(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z line (\d+))");
    std::vector<std::string> lines = LinesOf(older);
    const std::vector<std::string> newerLines = LinesOf(newer);
    lines.insert(lines.end(), newerLines.begin(), newerLines.end());
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines.front(), match, stamped)) << lines.front();
    const int first = std::stoi(match[1]);
    EXPECT_GT(first, 0) << "the oldest lines should be gone";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_TRUE(std::regex_match(lines[i], match, stamped)) << "a line cut or not stamped: " << lines[i];
        ASSERT_EQ(std::stoi(match[1]), first + static_cast<int>(i)) << "a line lost or out of order";
    }
    EXPECT_EQ(first + static_cast<int>(lines.size()), kLines) << "the last lines are missing";
}

// Where the file cannot be written, standard output says so once and carries
// the log alone.
TEST_F(LogFileTest, WithoutAFileTheLogGoesToStandardOutputAlone) {
    fs::create_directory(dir / "blocked");
    std::ofstream(dir / "blocked" / "logs").close();  // a file where the folder would be
    fs::create_directories(dir / "taken" / "logs" / "deckmouse.log");  // a folder where the file would be
    const struct {
        std::string folder;
        std::string why;
    } cases[] = {
        {"", "the executable lies in no .sdPlugin folder"},
        {(dir / "blocked").string(), "cannot make the folder " + (dir / "blocked" / "logs").string()},
        {(dir / "taken").string(), "cannot write " + (dir / "taken" / "logs" / "deckmouse.log").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        bool started = true;
        const std::string console = ConsoleOutputOf([&] {
            started = StartLogFile(c.folder, LogFile::kCap);
            LogLine("after");
        });
        EXPECT_FALSE(started);
        EXPECT_EQ(console, "No log file (" + c.why + "): the log goes to standard output alone\nafter\n");
    }
}

}  // namespace
