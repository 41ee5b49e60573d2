#include "platform/linux/x11/X11Library.h"

#include "platform/linux/OnDemandLibrary.h"

namespace platform::x11 {
namespace {

X11Functions gX11;

bool ResolveX11(void* library, std::string& failure) {
    return OnDemandLibrary::Find(library, "XOpenDisplay", gX11.OpenDisplay, failure) &&
           OnDemandLibrary::Find(library, "XCloseDisplay", gX11.CloseDisplay, failure) &&
           OnDemandLibrary::Find(library, "XSync", gX11.Sync, failure) &&
           OnDemandLibrary::Find(library, "XSetErrorHandler", gX11.SetErrorHandler, failure) &&
           OnDemandLibrary::Find(library, "XSetIOErrorHandler", gX11.SetIOErrorHandler, failure) &&
           OnDemandLibrary::Find(library, "XQueryPointer", gX11.QueryPointer, failure) &&
           OnDemandLibrary::Find(library, "XKeysymToKeycode", gX11.KeysymToKeycode, failure) &&
           OnDemandLibrary::Find(library, "XKeysymToString", gX11.KeysymToString, failure);
}

bool ResolveXTest(void* library, std::string& failure) {
    return OnDemandLibrary::Find(library, "XTestQueryExtension", gX11.TestQueryExtension, failure) &&
           OnDemandLibrary::Find(library, "XTestFakeMotionEvent", gX11.TestFakeMotionEvent, failure) &&
           OnDemandLibrary::Find(library, "XTestFakeRelativeMotionEvent", gX11.TestFakeRelativeMotionEvent,
                                 failure) &&
           OnDemandLibrary::Find(library, "XTestFakeButtonEvent", gX11.TestFakeButtonEvent, failure) &&
           OnDemandLibrary::Find(library, "XTestFakeKeyEvent", gX11.TestFakeKeyEvent, failure);
}

bool ResolveXRandR(void* library, std::string& failure) {
    return OnDemandLibrary::Find(library, "XRRQueryExtension", gX11.RRQueryExtension, failure) &&
           OnDemandLibrary::Find(library, "XRRQueryVersion", gX11.RRQueryVersion, failure) &&
           OnDemandLibrary::Find(library, "XRRGetMonitors", gX11.RRGetMonitors, failure) &&
           OnDemandLibrary::Find(library, "XRRFreeMonitors", gX11.RRFreeMonitors, failure);
}

}  // namespace

bool LoadX11(std::string& failure) {
    static OnDemandLibrary x11("libX11.so.6", ResolveX11);
    static OnDemandLibrary xtest("libXtst.so.6", ResolveXTest);
    static OnDemandLibrary xrandr("libXrandr.so.2", ResolveXRandR);
    return x11.Load(failure) && xtest.Load(failure) && xrandr.Load(failure);
}

const X11Functions& X11() { return gX11; }

}  // namespace platform::x11
