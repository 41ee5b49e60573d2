#include "host/WebSocketMasking.h"

#include <cstdint>
#include <cstring>

void MaskWebSocketBytes(char* data, std::size_t size, const std::array<unsigned char, 4>& key, std::size_t offset) {
    // Eight bytes at a time: the key repeats every four, so the pattern,
    // started where `data` falls in the key, lines up with every word.
    unsigned char pattern[8];
    for (std::size_t i = 0; i < sizeof pattern; ++i) pattern[i] = key[(offset + i) % 4];
    std::uint64_t wideKey = 0;
    std::memcpy(&wideKey, pattern, sizeof wideKey);
    std::size_t i = 0;
    for (; i + sizeof wideKey <= size; i += sizeof wideKey) {
        std::uint64_t word = 0;
        std::memcpy(&word, data + i, sizeof word);
        word ^= wideKey;
        std::memcpy(data + i, &word, sizeof word);
    }
    for (; i < size; ++i) data[i] = static_cast<char>(data[i] ^ pattern[i % 8]);
}

void MaskWebSocketPayload(std::string& payload, const std::array<unsigned char, 4>& key) {
    MaskWebSocketBytes(payload.data(), payload.size(), key, 0);
}
