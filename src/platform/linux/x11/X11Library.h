#pragma once

// libX11, libXtst and libXrandr, loaded only when the X11 path is used, so
// that a session on another path never maps them (nor the libraries they
// pull in). The headers' macros (DefaultScreen, DisplayWidth, ...) read the
// Display structure and need no table.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

#include <string>

namespace platform::x11 {

// The functions of the three libraries that the X11 backend calls.
struct X11Functions {
    decltype(&::XOpenDisplay) OpenDisplay = nullptr;
    decltype(&::XCloseDisplay) CloseDisplay = nullptr;
    decltype(&::XSync) Sync = nullptr;
    decltype(&::XSetErrorHandler) SetErrorHandler = nullptr;
    decltype(&::XSetIOErrorHandler) SetIOErrorHandler = nullptr;
    decltype(&::XQueryPointer) QueryPointer = nullptr;
    decltype(&::XKeysymToKeycode) KeysymToKeycode = nullptr;
    decltype(&::XKeysymToString) KeysymToString = nullptr;
    decltype(&::XTestQueryExtension) TestQueryExtension = nullptr;
    decltype(&::XTestFakeMotionEvent) TestFakeMotionEvent = nullptr;
    decltype(&::XTestFakeRelativeMotionEvent) TestFakeRelativeMotionEvent = nullptr;
    decltype(&::XTestFakeButtonEvent) TestFakeButtonEvent = nullptr;
    decltype(&::XTestFakeKeyEvent) TestFakeKeyEvent = nullptr;
    decltype(&::XRRQueryExtension) RRQueryExtension = nullptr;
    decltype(&::XRRQueryVersion) RRQueryVersion = nullptr;
    decltype(&::XRRGetMonitors) RRGetMonitors = nullptr;
    decltype(&::XRRFreeMonitors) RRFreeMonitors = nullptr;
};

// Loads the three libraries and their functions, once; false with `failure`
// saying which could not be had (the same answer on every call).
bool LoadX11(std::string& failure);

// The table, filled once LoadX11 has returned true; no entry may be called
// before.
const X11Functions& X11();

}  // namespace platform::x11
