#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class BlockingHost;

// A key showing the cursor-move command, as the host has it appear.
std::string WillAppear(const std::string& context);

// The settings page's message that has a key show an image file at once:
// "background-image" in a sendToPlugin payload.
std::string BackgroundUpdate(const std::string& context, const std::string& path);

// A key image as the plugin puts it on the wire: members in name order, no
// white space, the image a PNG data URL. Split without a JSON parser, so that
// reading megabytes of images does not slow the host down. Contexts that
// JSON would escape are not split.
struct SetImageParts {
    std::string_view context;
    std::string_view base64;
};

// Nothing when `message` is not a setImage message laid out that way.
std::optional<SetImageParts> SplitSetImage(std::string_view message);

std::string Base64Of(const std::string& bytes);

// `size` bytes that no compression or Base64 run makes simple.
std::string ImageBytes(std::size_t size);

// The next setImage; the plugin's requests for settings on the way are
// passed over, anything else raises std::runtime_error.
std::string ReceiveImage(BlockingHost& host);

// Sends `update` and waits for its setImage: whether that carries `bytes`,
// the file's, exactly.
bool ShowsFileBytes(BlockingHost& host, const std::string& update, const std::string& bytes);

// Whether `message` asks the host for settings (getSettings for a key as it
// appears, getGlobalSettings at registration): a plugin's own business, which
// a host that measures images passes over.
bool AsksForSettings(const std::string& message);
