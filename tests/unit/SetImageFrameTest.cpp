#include "host/SetImageFrame.h"

#include "support/Base64.h"
#include "ConsoleCapture.h"
#include "TempDirectory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::array<unsigned char, 4> kMask = {0x3c, 0xff, 0x00, 0x91};

std::string LibrarySetImage(const std::string& context, const std::string& bytes) {
    const std::string image = "data:image/png;base64," +
        EncodeBase64(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<std::int32_t>(bytes.size()));
    return nlohmann::json{{"context", context}, {"event", "setImage"}, {"payload", {{"image", image}, {"target", 0}}}}
        .dump();
}

// What a server reads of a client's frame: the length the header gives, in
// the shortest form, the key it carries, and the payload unmasked with it.
struct ReadFrame {
    std::size_t length = 0;
    bool shortestLength = false;
    std::array<unsigned char, 4> key{};
    std::string text;
};

ReadFrame Read(const std::string& header, const std::string& payload) {
    ReadFrame frame;
    EXPECT_GE(header.size(), 6u);
    EXPECT_EQ(static_cast<unsigned char>(header[0]), 0x81) << "a final text frame";
    EXPECT_TRUE(static_cast<unsigned char>(header[1]) & 0x80) << "masked";
    const unsigned shortLength = static_cast<unsigned char>(header[1]) & 0x7f;
    const std::size_t lengthBytes = shortLength == 127 ? 8 : shortLength == 126 ? 2 : 0;
    EXPECT_EQ(header.size(), 2 + lengthBytes + 4);
    frame.length = lengthBytes == 0 ? shortLength : 0;
    for (std::size_t i = 0; i < lengthBytes; ++i) frame.length = frame.length << 8 | static_cast<unsigned char>(header[2 + i]);
    frame.shortestLength = lengthBytes == 0 ? frame.length < 126 : lengthBytes == 2 ? frame.length >= 126 && frame.length <= 0xffff
                                                                                     : frame.length > 0xffff;
    for (std::size_t i = 0; i < 4; ++i) frame.key[i] = static_cast<unsigned char>(header[2 + lengthBytes + i]);
    frame.text = payload;
    for (std::size_t i = 0; i < frame.text.size(); ++i) frame.text[i] ^= static_cast<char>(frame.key[i % 4]);
    return frame;
}

class SetImageFrameTest : public testing::Test {
protected:
    void SetUp() override { dir = MakeTempDirectory("deckmouse-setimageframe"); }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    std::string WriteFile(const std::string& bytes) {
        const fs::path path = dir / "image.png";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path.string();
    }

    fs::path dir;
};

TEST_F(SetImageFrameTest, IsTheLibrarysMessageMaskedInOneFrame) {
    std::string large;
    for (int i = 0; i < 3 << 19; ++i) large += static_cast<char>(i * 7 + (i >> 11));
    const struct {
        const char* name;
        std::string bytes;
        std::string context;
    } cases[] = {
        {"PNG bytes", std::string("\x89PNG\r\n\x1a\n\0icon", 13), "CTX"},
        {"bytes that are quotes and backslashes", "\"\\\"\\", "CTX"},
        {"one byte", "x", "CTX"},
        {"two bytes", "xy", "CTX"},
        // Contexts of every length modulo four start the image at every place in the key.
        {"context with quote", "AAAA", "a\"b"},
        {"context with backslash", "AAAA", "a\\bc"},
        {"context with control characters", "AAAAA", std::string("\x01\t\n\x1f\x7f", 5)},
        {"context with NUL", "AAAA", std::string("a\0b", 3)},
        {"context non-ASCII", "AAAA", "\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80"},
        {"empty context", "AAAA", ""},
        {"one and a half MiB", large, "ctx"},
        // The same strings, kept from the message before, shrink and grow.
        {"after it, a few bytes", "small", "ctx"},
        {"then as large again", large, "a host's context 0123456789ABCDEF"},
        {"and as large once more", large, "a host's context 0123456789ABCDEF"},
    };
    std::string header = "old", payload = "old";  // replaced, not appended to
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageFile image(WriteFile(c.bytes));
        ASSERT_TRUE(WriteSetImageFrame(header, payload, c.context, image, kMask));
        const ReadFrame frame = Read(header, payload);
        EXPECT_EQ(frame.key, kMask);
        EXPECT_EQ(frame.length, payload.size());
        EXPECT_TRUE(frame.shortestLength);
        EXPECT_TRUE(frame.text == LibrarySetImage(c.context, c.bytes));
    }
}

// The header's length takes two bytes from 126 and eight above 65,535.
TEST_F(SetImageFrameTest, TheLengthTakesItsShortestFormOnEitherSideOfEachBoundary) {
    std::string header, payload;
    std::size_t seen7 = 0, seen16 = 0, seen64 = 0;
    for (std::size_t size = 1; size < 70000; size += size < 80 ? 1 : size < 49000 ? 997 : size < 49200 ? 1 : 30000) {
        const std::string bytes(size, 'i');
        ImageFile image(WriteFile(bytes));
        ASSERT_TRUE(WriteSetImageFrame(header, payload, "", image, kMask));
        const ReadFrame frame = Read(header, payload);
        ASSERT_EQ(frame.length, payload.size()) << size;
        ASSERT_TRUE(frame.shortestLength) << size;
        (frame.length < 126 ? seen7 : frame.length <= 0xffff ? seen16 : seen64)++;
    }
    EXPECT_GT(seen7, 0u);
    EXPECT_GT(seen16, 0u);
    EXPECT_GT(seen64, 0u);
}

TEST_F(SetImageFrameTest, AFileThatShrankSinceItOpenedGivesTheBytesItStillHas) {
    const std::string path = WriteFile(std::string(10000, 'a'));
    ImageFile image(path);
    fs::resize_file(path, 7);
    std::string header, payload;
    ASSERT_TRUE(WriteSetImageFrame(header, payload, "ctx", image, kMask));
    const ReadFrame frame = Read(header, payload);
    EXPECT_EQ(frame.length, payload.size());
    EXPECT_EQ(frame.text, LibrarySetImage("ctx", "aaaaaaa"));
}

TEST_F(SetImageFrameTest, NoBytesToSendLeaveNoFrame) {
    const struct {
        const char* name;
        std::string path;
        std::string console;
    } cases[] = {
        {"empty file", WriteFile(""), ""},
        {"missing file", (dir / "gone.png").string(), "Unable to open file " + (dir / "gone.png").string() + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string header = "earlier", payload = "earlier";
        bool written = true;
        EXPECT_EQ(ConsoleOutputOf([&] {
                      ImageFile image(c.path);
                      written = WriteSetImageFrame(header, payload, "ctx", image, kMask);
                  }),
                  c.console);
        EXPECT_FALSE(written);
        EXPECT_EQ(header, "");
        EXPECT_EQ(payload, "");
    }
}

// A message is at most kMaxHostMessageBytes: the file that fills it exactly
// fits, one byte more does not, and the log names the file and the most.
TEST_F(SetImageFrameTest, TheLargestImageFillsTheLongestMessageTheHostTakes) {
    std::string header, payload;
    ImageFile three(WriteFile("abc"));
    ASSERT_TRUE(WriteSetImageFrame(header, payload, "ctx", three, kMask));
    const std::size_t room = kMaxHostMessageBytes - (payload.size() - 4);
    const std::size_t largest = room / 4 * 3;
    bool fits = false;
    EXPECT_EQ(ConsoleOutputOf([&] { fits = SetImageMessageFits("ctx", largest, "big.png"); }), "");
    EXPECT_TRUE(fits);
    EXPECT_EQ(ConsoleOutputOf([&] { fits = SetImageMessageFits("ctx", largest + 1, "big.png"); }),
              "The image file big.png is too large for the host: at most " + std::to_string(largest) + " bytes\n");
    EXPECT_FALSE(fits);
}

}  // namespace
