#pragma once

#include <array>
#include <cstddef>
#include <string>

// XORs every byte of a client's frame payload with the masking key, byte i
// with key[i % 4], in place.
void MaskWebSocketPayload(std::string& payload, const std::array<unsigned char, 4>& key);

// The same for the `size` bytes at `data`, which lie at `offset` in the payload.
void MaskWebSocketBytes(char* data, std::size_t size, const std::array<unsigned char, 4>& key, std::size_t offset);
