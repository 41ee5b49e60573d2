// The host starts the plugin with -port, -pluginUUID, -registerEvent and
// -info; the process runs until the connection to the host ends. Exit code 1
// means the command line was rejected. The same executable is also the
// plugin's guardian, which the plugin starts (on macOS and Windows with a
// command line of its own).
#include "host/ESDConnectionManager.h"
#include "host/ErrorLinesToHost.h"
#include "main/CommandLine.h"
#include "main/ExitDeadline.h"
#include "main/Guardian.h"
#include "platform/Platform.h"
#include "platform/PlatformLog.h"
#include "plugin/GuardianLink.h"
#include "plugin/MouseInjection.h"
#include "plugin/MyStreamDeckPlugin.h"
#include "support/Localizer.h"
#include "support/Log.h"
#include "support/LogFile.h"
#include "support/PluginPaths.h"

int main(int argc, const char* argv[]) {
    if (platform::OpenGuardianPipe(argc, argv)) return RunGuardian();
    const std::optional<CommandLine> line = ParseCommandLine(argc, argv);
    if (!line) return 1;

    // A "MOUSE_LEFT_DOWN" whose "MOUSE_LEFT_UP" never came must not outlive
    // us, however we are ended: asked to end, we release it ourselves;
    // killed, the guardian does. It starts before any thread exists.
    const bool guarded = StartGuardianLink(RunGuardian);

    // Created once and kept until the process ends.
    auto* plugin = new MyStreamDeckPlugin();
    auto* connectionManager = new ESDConnectionManager(line->port, line->pluginUuid, line->registerEvent, plugin);
    plugin->SetConnectionManager(connectionManager);
    auto* errorsToHost = new ErrorLinesToHost([connectionManager](const std::string& message) {
        connectionManager->RunOnConnectionThread([connectionManager, message] { connectionManager->SendText(message); });
    });
    ForwardErrorsTo([errorsToHost](const std::string& line) { errorsToHost->Forward(line); });
    // The host waits for the registration, not for the rest of the
    // start-up: that runs once the registration has gone, before anything
    // the host asks for.
    connectionManager->Run([guarded, &line] {
        // Before any thread (their signal mask comes from it), after the
        // guardian, a fork of this process, which must not hold the log file.
        platform::CallBeforeTermination([] { EndInput(); });
        StartLogFile(GetPluginFolder(), LogFile::kCap);
        if (gLocalizer == nullptr) gLocalizer = new Localizer(ReadLanguage(line->info));
        platform::SetLogSink([](const std::string& line, bool failure) {
            (failure ? LogError : LogLine)(EscapeControlCharacters(line));
        });
        if (!guarded) LogError("The guardian did not start: buttons held when the plugin is killed will stay down");
    });

    // The host is gone: the releases go out first, so that a command still
    // running cannot press anything after them. Neither may keep the process
    // waiting on a display that does not answer.
    EndProcessAfterDeadline(0);
    if (!EndInput()) {
        LogError("The display did not take the releases within " + std::to_string(kEndInputDeadlineMs) + " ms");
    }
    plugin->StopKeyCommands();
    return 0;
}
