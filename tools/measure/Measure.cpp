// Measures plugins as a host sees them, on loopback, with a host that does
// all its work on one thread: start-up to registration, threads and idle
// wake-ups with keys shown, key-image round trips for a 10 KiB and a 1 MiB
// file (one update at a time, waiting for each setImage, whose bytes are
// checked) and the plugin's CPU time per image, and resident memory (all of
// it, and the anonymous part) with one key shown and after the images. Linux
// only: reads /proc.
//
//   deckmouse_measure <plugin executable> [<another plugin executable>...]
//
// The plugins take turns, round after round, so that whatever else the
// machine does weighs on each alike; each figure is the median over the
// rounds, printed for every plugin with its ratio to the first one's.
#include "ImageMessages.h"
#include "PluginSession.h"
#include "ProcessStatus.h"
#include "ScratchFolder.h"

#include <algorithm>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <stdexcept>
#include <thread>

using namespace std::chrono;
namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 5;
constexpr int kStartsPerRound = 10;

double Milliseconds(steady_clock::duration duration) { return duration_cast<nanoseconds>(duration).count() / 1e6; }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One figure of one round for every plugin, by name, in the order printed.
using Round = std::vector<std::pair<std::string, double>>;

double MedianStartUp(const std::string& plugin, const ScratchFolder& folder) {
    std::vector<double> startUps;
    for (int i = 0; i < kStartsPerRound; ++i) {
        const auto started = steady_clock::now();
        const PluginSession session(plugin, folder.Path().string());
        startUps.push_back(Milliseconds(steady_clock::now() - started));
    }
    return Median(startUps);
}

// Every figure of one round for one plugin.
Round MeasureRound(const std::string& plugin, const ScratchFolder& folder) {
    Round round{{"start to registration, ms", MedianStartUp(plugin, folder)}};
    PluginSession session(plugin, folder.Path().string());
    BlockingHost& host = session.host;
    const pid_t pid = session.process.Pid();
    std::size_t threads = 0;
    host.Send(WillAppear("key-0"));
    std::this_thread::sleep_for(milliseconds(200));
    SumOverThreads(pid, "voluntary_ctxt_switches", threads);
    round.emplace_back("threads with one key shown", threads);
    round.emplace_back("resident memory with one key shown, KiB", StatusKilobytes(pid, "VmRSS"));
    // What the plugin allocated itself, without the pages of the files it maps.
    round.emplace_back("of which anonymous, KiB", StatusKilobytes(pid, "RssAnon"));
    for (int i = 1; i <= 1000; ++i) host.Send(WillAppear("key-" + std::to_string(i)));
    std::this_thread::sleep_for(milliseconds(500));
    const long long before = SumOverThreads(pid, "voluntary_ctxt_switches", threads);
    std::this_thread::sleep_for(seconds(3));
    const long long after = SumOverThreads(pid, "voluntary_ctxt_switches", threads);
    round.emplace_back("idle wake-ups per second, 1,000 keys", (after - before) / 3.0);

    for (const std::size_t size : {std::size_t{10 * 1024}, std::size_t{1024 * 1024}}) {
        const std::string bytes = ImageBytes(size);
        const fs::path image = folder.Write("image-" + std::to_string(size) + ".png", bytes);
        const std::string update = BackgroundUpdate("key-0", image.string());
        if (!ShowsFileBytes(host, update, bytes)) {
            throw std::runtime_error(plugin + " sent an image that is not the file's bytes");
        }
        const int count = size > 100000 ? 200 : 2000;
        std::vector<double> trips;
        const long long cpuBefore = CpuNanoseconds(pid);
        for (int i = 0; i < count; ++i) {
            const auto sent = steady_clock::now();
            host.Send(update);
            ReceiveImage(host);
            trips.push_back(Milliseconds(steady_clock::now() - sent));
        }
        const double cpu = (CpuNanoseconds(pid) - cpuBefore) / 1e6 / count;
        const std::string name = size / 1024 == 10 ? "10 KiB image" : "1 MiB image";
        round.emplace_back(name + ": round trip, ms", Median(trips));
        round.emplace_back(name + ": plugin's CPU time, ms", cpu);
    }
    round.emplace_back("resident memory after the images, KiB", StatusKilobytes(pid, "VmRSS"));
    round.emplace_back("of which anonymous after the images, KiB", StatusKilobytes(pid, "RssAnon"));
    return round;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) PluginArgument(argc, argv);  // prints the usage
    std::vector<std::string> plugins;
    for (int i = 1; i < argc; ++i) plugins.push_back(fs::absolute(argv[i]).string());
    const ScratchFolder folder("measure");

    // figure -> plugin -> one value per round
    std::vector<std::string> names;
    std::map<std::string, std::vector<std::vector<double>>> values;
    for (int round = 0; round < kRounds; ++round) {
        for (std::size_t p = 0; p < plugins.size(); ++p) {
            for (const auto& [name, value] : MeasureRound(plugins[p], folder)) {
                auto& perPlugin = values[name];
                if (perPlugin.empty()) {
                    names.push_back(name);
                    perPlugin.resize(plugins.size());
                }
                perPlugin[p].push_back(value);
            }
        }
        std::cerr << "round " << round + 1 << " of " << kRounds << " done\n";
    }

    std::cout << "Medians of " << kRounds << " rounds; the ratio is to the first plugin's figure.\n";
    for (std::size_t p = 0; p < plugins.size(); ++p) std::cout << "plugin " << p + 1 << ": " << plugins[p] << '\n';
    std::cout << std::fixed << std::setprecision(3);
    for (const std::string& name : names) {
        std::cout << name << ':';
        const double first = Median(values[name][0]);
        for (std::size_t p = 0; p < plugins.size(); ++p) {
            const double median = Median(values[name][p]);
            std::cout << "  " << median;
            if (p > 0 && first > 0) std::cout << " (" << std::setprecision(2) << median / first << "x)" << std::setprecision(3);
        }
        std::cout << '\n';
    }
    return 0;
}
