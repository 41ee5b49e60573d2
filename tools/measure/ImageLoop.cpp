// Key-image round trips and nothing else: a plugin registers, shows one key,
// answers settings-page updates of one file (10 KiB, or `bytes`) with its
// setImage, a first one checked against the file's bytes and then `images`
// more, and then sees the host quit, so that it ends on its own. Started
// through a wrapper that runs it under valgrind's callgrind, two counts of
// images give the instructions one image takes outside the kernel: a figure
// that does not move with the machine's load, as CPU time does. Linux only.
//
//   deckmouse_image_loop <plugin executable> <images> [<bytes>]
#include "ImageMessages.h"
#include "PluginSession.h"
#include "ScratchFolder.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

std::size_t Count(const char* text) {
    std::size_t used = 0;
    const unsigned long long value = std::stoull(text, &used);
    if (text[used] != '\0' || text[0] == '-') throw std::invalid_argument(text);
    return static_cast<std::size_t>(value);
}

}  // namespace

int main(int argc, char* argv[]) {
    std::size_t images = 0;
    std::size_t bytes = 10 * 1024;
    try {
        if (argc < 3 || argc > 4) throw std::invalid_argument("arguments");
        images = Count(argv[2]);
        if (argc == 4) bytes = Count(argv[3]);
    } catch (const std::exception&) {
        std::cerr << "usage: " << argv[0] << " <plugin executable> <images> [<bytes>]\n";
        return 2;
    }
    try {
        const ScratchFolder folder("image-loop");
        const std::string content = ImageBytes(bytes);
        const std::string update = BackgroundUpdate("key-0", folder.Write("image.png", content).string());
        PluginSession session(std::filesystem::absolute(argv[1]).string(), folder.Path().string());
        session.host.Send(WillAppear("key-0"));
        // One round trip more than counted, checked; the rest are not.
        if (!ShowsFileBytes(session.host, update, content)) {
            throw std::runtime_error("the plugin sent an image that is not the file's bytes");
        }
        for (std::size_t i = 0; i < images; ++i) {
            session.host.Send(update);
            ReceiveImage(session.host);
        }
        session.host.Close();
        if (!session.process.WaitForExit(std::chrono::minutes(1))) {
            throw std::runtime_error("the plugin did not end within a minute of the host quitting");
        }
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    std::cout << images << " images of " << bytes << " bytes\n";
    return 0;
}
