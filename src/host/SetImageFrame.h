#pragma once

#include "support/FileLoading.h"

#include <array>
#include <cstddef>
#include <string>

// The longest message sent to the host: OpenDeck's WebSocket library ends
// the connection on a larger frame, and OpenDeck does not start the plugin
// again, so every key would be dead until the host restarts.
constexpr std::size_t kMaxHostMessageBytes = 16 * 1024 * 1024 - 1;

// Whether the "setImage" message for `context` of an image file of
// `fileSize` bytes stays within kMaxHostMessageBytes; when not, a line in
// the log names the file at `imagePath`.
bool SetImageMessageFits(const std::string& context, std::size_t fileSize, const std::string& imagePath);

// A key image as the one WebSocket frame a client sends: the text of the
// "setImage" message for `context`, byte for byte what the JSON library
// writes for {"context","event":"setImage","payload":{"image","target":0}},
// where "image" is the PNG data URL of the bytes of `image`, masked with
// `mask`. The file is read in one call into the payload itself, where its
// Base64 text then replaces it, masked as it is written: one pass, no copy.
// `header` and `payload` are replaced, their memory reused. False, with both
// empty, when the file gives no bytes or the message would not fit.
bool WriteSetImageFrame(std::string& header, std::string& payload, const std::string& context, ImageFile& image,
                        const std::array<unsigned char, 4>& mask);
