#pragma once

#include <string>

// What a key command shows on its key. Callable from the key-command thread;
// the plugin hands it to the connection's thread, where the key's current
// settings and whether it still shows held (OngoingCommands::ShowsHeld)
// choose the image.
class KeyFeedback {
public:
    enum class Image { Own, Held };

    virtual ~KeyFeedback() = default;

    // The key's icon, or its held variant while the key keeps something on
    // (a drag lock, an autoclick, the jiggler): `image` is what the command
    // just made true.
    virtual void ShowKeyImage(const std::string& context, Image image) = 0;

    // The host's alert on the key: it could not do its job, or its input may
    // not have arrived.
    virtual void ShowAlert(const std::string& context) = 0;

    // The host's check mark on the key: a job with nothing to see is done.
    virtual void ShowOk(const std::string& context) = 0;
};
