#pragma once

// The macOS backend's work, over a table of Quartz functions: input batches
// as posted Quartz events, the cursor, the displays and the double-click
// interval. Portable code: the table is what makes it macOS.
#include "platform/Platform.h"
#include "platform/WheelNotches.h"
#include "platform/macos/ClickPairing.h"
#include "platform/macos/PostedCursor.h"
#include "platform/macos/QuartzApi.h"

#include <chrono>
#include <mutex>
#include <vector>

namespace platform::quartz {

class QuartzInput {
public:
    explicit QuartzInput(const Functions& functions) : functions_(functions) {}

    // Posts the events in order at the HID tap, as SendInputBatch describes;
    // `now` is when the batch is made, for pairing clicks. Modifier keys are
    // not posted: from a key's KeyDown to its KeyUp, in this batch or a later
    // one, every mouse event posted carries its flag beside those the user
    // holds, so no key can be left down however the plugin ends. Every move
    // and drag carries its motion; a drag, the click state of its press. A
    // scroll goes as events of at most kMaxLinesPerScroll lines. False when a
    // function is missing, when the system does not let this process post
    // events (asked again when a move posted before has not reached the
    // cursor), or when an event could not be made.
    bool Send(const std::vector<InputEvent>& events, ClickPairing::Clock::time_point now);

    // Apple documents wheel values as typically -10 to 10 and larger ones as
    // giving unexpected results.
    static constexpr std::int32_t kMaxLinesPerScroll = 10;

    // Drops what the wheels carry of a notch, as EndWheelInput describes.
    void EndWheelInput();

    // The cursor in global coordinates, as GetCursorPos reports it: the last
    // place posted while the system does not show it yet.
    bool ReadCursor(Point& point);

    // The active displays, as GetMonitors reports them; the main display is
    // the primary one.
    std::vector<Monitor> Monitors();

    // NSEvent.doubleClickInterval in ms, or half a second where it cannot be
    // read; read at every call, so a change in System Settings counts at once.
    int DoubleClickTimeMs();

private:
    // Motion as the delta fields carry it.
    struct Motion {
        std::int64_t x;
        std::int64_t y;
    };

    bool MayPost();
    // Asked again when a move posted before has not reached the cursor: some
    // versions of macOS drop posted events without a word once the user has
    // taken the permission back.
    bool StillMayPost();
    std::vector<Monitor> MonitorsLocked();
    bool ReadSystemCursor(Point& point);
    // A click state of 0 leaves the field alone; a null motion, the delta fields.
    bool PostMouse(CGEventType type, Point place, CGMouseButton button, int clickState, const Motion* motion);
    bool PostButton(MouseButton button, bool down, Point place, ClickPairing::Clock::time_point now);
    bool PostMove(Point place, Motion motion);
    bool PostScroll(long long& remainder, std::int32_t amount, bool horizontal);
    bool Post(CGEventRef event);
    // A KeyDown or KeyUp: its flag, on or off.
    void SetKey(const InputEvent& key);

    const Functions functions_;
    std::mutex mutex_;
    bool missingReported_ = false;
    bool mayPost_ = false;
    bool accessRequested_ = false;
    // One of each per MouseButton, in its order.
    static constexpr std::size_t kButtons = 5;
    static_assert(static_cast<std::size_t>(MouseButton::X2) + 1 == kButtons, "X2 is the last button");
    bool held_[kButtons] = {};
    int heldClickState_[kButtons] = {};
    WheelRemainders remainders_;
    ClickPairing pairing_;
    PostedCursor posted_;
    CGEventFlags flags_ = 0;  // of the modifier keys down
};

}  // namespace platform::quartz
