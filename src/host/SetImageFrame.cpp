#include "host/SetImageFrame.h"

#include "host/WebSocketMasking.h"
#include "support/Base64.h"
#include "support/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view kTail = "\",\"target\":0}}";

constexpr std::string_view kAfterContext = ",\"event\":\"setImage\",\"payload\":{\"image\":\"data:image/png;base64,";

// A context as the JSON library writes it. The hosts' are printable ASCII
// that needs no escape, written as it stands without the library's round
// trip; anything else goes through the library.
std::string QuotedContext(const std::string& context) {
    const bool plain = std::all_of(context.begin(), context.end(), [](char c) {
        return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
    });
    return plain ? '"' + context + '"' : nlohmann::json(context).dump();
}

// Everything before the Base64 text.
std::string SetImageHead(const std::string& context) {
    std::string head = "{\"context\":" + QuotedContext(context);
    head += kAfterContext;
    return head;
}

// Whether the message fits with a head of `headSize` bytes and the Base64
// text of `fileSize` bytes.
bool FitsWithHead(std::size_t headSize, std::size_t fileSize, const std::string& imagePath) {
    const std::size_t length = headSize + kTail.size();
    const std::size_t room = length < kMaxHostMessageBytes ? kMaxHostMessageBytes - length : 0;
    if (Base64Length(fileSize) <= room) return true;
    LogError("The image file " + EscapeControlCharacters(imagePath) + " is too large for the host: at most " +
             std::to_string(room / 4 * 3) + " bytes");
    return false;
}

// A final text frame's header from a client: opcode, length, masking key.
void WriteClientTextHeader(std::string& header, std::size_t payloadLength, const std::array<unsigned char, 4>& mask) {
    header.assign(1, '\x81');
    const int lengthBytes = payloadLength < 126 ? 0 : payloadLength <= 0xffff ? 2 : 8;
    header += static_cast<char>(0x80 | (lengthBytes == 0 ? payloadLength : lengthBytes == 2 ? 126 : 127));
    for (int shift = 8 * (lengthBytes - 1); shift >= 0; shift -= 8) {
        header += static_cast<char>(payloadLength >> shift & 0xff);
    }
    header.append(reinterpret_cast<const char*>(mask.data()), mask.size());
}

}  // namespace

bool SetImageMessageFits(const std::string& context, std::size_t fileSize, const std::string& imagePath) {
    return FitsWithHead(SetImageHead(context).size(), fileSize, imagePath);
}

bool WriteSetImageFrame(std::string& header, std::string& payload, const std::string& context, ImageFile& image,
                        const std::array<unsigned char, 4>& mask) {
    const auto noFrame = [&] {
        header.clear();
        payload.clear();
        return false;
    };
    const std::string head = SetImageHead(context);
    if (!image.HasContent() || !FitsWithHead(head.size(), image.Size(), image.Path())) return noFrame();
    const auto messageSize = [&](std::size_t bytes) { return head.size() + Base64Length(bytes) + kTail.size(); };
    std::size_t size = image.Size();
    // Resized from what it held: only what it grows by is filled, so an image
    // of the size before writes no byte twice.
    payload.resize(messageSize(size));
    // The bytes go where the end of their text will be: encoding from the
    // front never overtakes what it has still to read.
    const auto textEnd = [&](std::size_t bytes) { return payload.data() + head.size() + Base64Length(bytes); };
    const std::size_t read = image.ReadAll(reinterpret_cast<unsigned char*>(textEnd(size) - size));
    if (read == 0) return noFrame();
    if (read < size) {  // the file shrank since it was measured: the bytes it still had
        std::memmove(textEnd(read) - read, textEnd(size) - size, read);
        size = read;
        payload.resize(messageSize(size));
    }
    char* out = payload.data();
    std::memcpy(out, head.data(), head.size());
    MaskWebSocketBytes(out, head.size(), mask, 0);
    WriteMaskedBase64(reinterpret_cast<const unsigned char*>(textEnd(size) - size), size, out + head.size(), mask,
                      head.size());
    const std::size_t tailAt = head.size() + Base64Length(size);
    std::memcpy(out + tailAt, kTail.data(), kTail.size());
    MaskWebSocketBytes(out + tailAt, kTail.size(), mask, tailAt);
    WriteClientTextHeader(header, payload.size(), mask);
    return true;
}
