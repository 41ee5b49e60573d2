#include "support/Base64.h"

#include <cstring>
#include <stdexcept>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every 12 bits of input as their two characters, the first in the low byte:
// half the lookups of one character at a time.
struct CharacterPairs {
    std::uint16_t of[4096];
};

constexpr CharacterPairs MakeCharacterPairs() {
    CharacterPairs pairs{};
    for (unsigned bits = 0; bits < 4096; ++bits) {
        pairs.of[bits] = static_cast<std::uint16_t>(static_cast<unsigned char>(kAlphabet[bits >> 6]) |
                                                    static_cast<unsigned char>(kAlphabet[bits & 63]) << 8);
    }
    return pairs;
}

constexpr CharacterPairs kPairs = MakeCharacterPairs();

// Four bytes of output as one word, in memory order.
std::uint32_t Word(const unsigned char (&bytes)[4]) {
    std::uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

}  // namespace

void WriteMaskedBase64(const unsigned char* bytes, std::size_t length, char* out,
                       const std::array<unsigned char, 4>& mask, std::size_t maskOffset) {
    // Every four characters start at the same place in the mask.
    const unsigned char rotated[4] = {mask[maskOffset % 4], mask[(maskOffset + 1) % 4], mask[(maskOffset + 2) % 4],
                                      mask[(maskOffset + 3) % 4]};
    const std::uint32_t maskWord = Word(rotated);
    const unsigned char* const fullGroupsEnd = bytes + length / 3 * 3;
    for (; bytes != fullGroupsEnd; bytes += 3, out += 4) {
        const unsigned group = static_cast<unsigned>(bytes[0]) << 16 | static_cast<unsigned>(bytes[1]) << 8 | bytes[2];
        const std::uint32_t word =
            (static_cast<std::uint32_t>(kPairs.of[group >> 12]) | static_cast<std::uint32_t>(kPairs.of[group & 4095]) << 16) ^
            maskWord;
        std::memcpy(out, &word, sizeof word);
    }
    if (length % 3 == 0) return;
    // Read before the last characters overwrite them.
    const unsigned b0 = bytes[0], b1 = length % 3 == 2 ? bytes[1] : 0;
    const unsigned char last[4] = {static_cast<unsigned char>(kAlphabet[b0 >> 2]),
                                   static_cast<unsigned char>(kAlphabet[((b0 & 3) << 4) | (b1 >> 4)]),
                                   static_cast<unsigned char>(length % 3 == 2 ? kAlphabet[(b1 & 15) << 2] : '='),
                                   '='};
    const std::uint32_t word = Word(last) ^ maskWord;
    std::memcpy(out, &word, sizeof word);
}

std::string EncodeBase64(const unsigned char* bytes, std::int32_t length) {
    if (length < 0 || length > kMaxBase64InputLength) throw std::length_error("Base64 input too long");
    std::string text(Base64Length(static_cast<std::size_t>(length)), '\0');
    WriteMaskedBase64(bytes, static_cast<std::size_t>(length), text.data(), {0, 0, 0, 0}, 0);
    return text;
}
