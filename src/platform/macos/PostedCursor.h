#pragma once

#include "platform/Platform.h"

#include <cstddef>
#include <vector>

namespace platform::quartz {

// The window server moves the cursor only once it takes a posted event, so
// the cursor read just after a post (the next batch of a sequence, a click
// after its placement) may still be where it was before, or at a place
// posted earlier. The last place posted is kept while the system shows where
// the cursor was before the posts or a place posted since; anything else the
// system shows is newer: the user's own mouse has moved.
class PostedCursor {
public:
    // Whether the system, showing `reported`, has not taken the last move posted.
    bool Unseen(Point reported) const;

    // Where the cursor is: the last place posted while it is Unseen, else
    // what the system reports (and the posts are forgotten).
    Point Newest(Point reported);

    // A move to `place` was posted; the system showed `reported` when the
    // batch that posted it began.
    void Posted(Point place, Point reported);

    // The posts were lost (the system took back the permission to post).
    void Forget() { onTheWay_.clear(); }

private:
    // Enough for every move of a batch or a held move's steps between two
    // reads; a place posted before them counts as the user's.
    static constexpr std::size_t kKept = 64;
    std::vector<Point> onTheWay_;  // posted and not yet shown, oldest first
    Point shownBefore_;            // what the system showed before the oldest of them
};

}  // namespace platform::quartz
