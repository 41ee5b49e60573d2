#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The longest input whose Base64 text still has a length that fits a signed
// 32-bit count.
constexpr std::int32_t kMaxBase64InputLength = 1610612733;

// Standard Base64 (RFC 4648, "+" and "/"), padded with "=", no line breaks.
// A length below 0 or above kMaxBase64InputLength raises std::length_error.
std::string EncodeBase64(const unsigned char* bytes, std::int32_t length);

// The length of the Base64 text of `length` bytes.
constexpr std::size_t Base64Length(std::size_t length) { return 4 * ((length + 2) / 3); }

// Writes the Base64 text of the `length` bytes at `bytes` to `out`, every
// character XORed with the repeating `mask` as a WebSocket client masks its
// payload, `out` being at `maskOffset` in that payload (all zero: the text
// itself). One pass, the mask applied as it writes. `bytes` may be the last
// `length` bytes of the Base64Length(length) at `out`: the text is written
// from the front and never overtakes what it has still to read.
void WriteMaskedBase64(const unsigned char* bytes, std::size_t length, char* out,
                       const std::array<unsigned char, 4>& mask, std::size_t maskOffset);
