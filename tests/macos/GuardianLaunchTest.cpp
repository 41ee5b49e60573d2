// Which way each POSIX system starts the guardian, whatever system runs the test.
#include "platform/posix/GuardianLaunch.h"

#include <gtest/gtest.h>

namespace {

using platform::GuardianLaunch;
using platform::GuardianLaunchOn;
using platform::PosixSystem;

TEST(GuardianLaunch, MacOSSpawnsTheExecutableEvenBeforeAnyThreadLinuxForksUntilThreadsExist) {
    const struct {
        const char* name;
        PosixSystem system;
        bool threadsExist;
        GuardianLaunch launch;
    } cases[] = {
        // A forked child may not use CoreGraphics or AppKit without an exec.
        {"macOS at the start", PosixSystem::MacOS, false, GuardianLaunch::Spawn},
        {"macOS started again", PosixSystem::MacOS, true, GuardianLaunch::Spawn},
        {"Linux at the start", PosixSystem::Linux, false, GuardianLaunch::Fork},
        // A fork could copy a lock another thread holds.
        {"Linux started again", PosixSystem::Linux, true, GuardianLaunch::Spawn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GuardianLaunchOn(c.system, c.threadsExist), c.launch);
    }
}

}  // namespace
