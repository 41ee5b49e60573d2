#pragma once

// How a POSIX system starts the guardian, apart from the start itself so that
// tests on any system see the choice each system makes.
namespace platform {

enum class GuardianLaunch {
    // A copy of this process: nothing is loaded again and the plugin waits
    // for no exec. Safe only while one thread exists, and only where the
    // libraries the guardian uses to release may run in a forked child.
    Fork,
    // This executable run anew with the guardian's command line.
    Spawn,
};

enum class PosixSystem { Linux, MacOS };

// Linux forks at the start and spawns once threads exist, when a fork could
// copy a lock another thread holds. macOS always spawns: its fork(2) page
// says a child must exec before it uses framework APIs (CoreFoundation says
// the same), and the guardian releases through CoreGraphics.
constexpr GuardianLaunch GuardianLaunchOn(PosixSystem system, bool threadsExist) {
    return system == PosixSystem::Linux && !threadsExist ? GuardianLaunch::Fork : GuardianLaunch::Spawn;
}

}  // namespace platform
