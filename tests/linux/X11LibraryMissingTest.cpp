// Run with a libXtst.so.6 that lacks XTest's functions found first: the X11
// path then behaves as without a display, and the log says what is missing.
#include "platform/PlatformLog.h"
#include "platform/linux/x11/X11InputPath.h"

// Before Xlib, whose macros (None, Bool) break GoogleTest's templates.
#include <gtest/gtest.h>

#include "platform/linux/x11/X11Library.h"
#include "platform/linux/x11/X11Session.h"

#include <string>
#include <vector>

using namespace platform;

namespace {

std::vector<std::string> gLog;

TEST(X11LibraryMissing, ThePathDoesNothingAndTheLogNamesTheMissingFunction) {
    std::string failure;
    ASSERT_FALSE(x11::LoadX11(failure)) << "libXtst.so.6 loaded: is LD_LIBRARY_PATH set to the empty library?";
    EXPECT_NE(failure.find("libXtst.so.6"), std::string::npos) << failure;
    EXPECT_NE(failure.find("XTestQueryExtension"), std::string::npos) << failure;
    std::string again;
    EXPECT_FALSE(x11::LoadX11(again));
    EXPECT_EQ(again, failure);

    SetLogSink([](const std::string& line, bool) { gLog.push_back(line); });
    const auto path = linux_input::OpenX11InputPath();
    EXPECT_FALSE(path->Send({InputEvent::MoveTo(10, 10), InputEvent::Down(MouseButton::Left)}));
    Point point;
    EXPECT_FALSE(path->ReadPointer(point));
    EXPECT_TRUE(path->Monitors().empty());
    EXPECT_EQ(x11::ScreenMetric(SM_CXSCREEN), 0);
    SetLogSink(nullptr);
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_NE(gLog[0].find("No input through X11"), std::string::npos) << gLog[0];
    EXPECT_NE(gLog[0].find("XTestQueryExtension"), std::string::npos) << gLog[0];
}

}  // namespace
