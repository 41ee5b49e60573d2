#include "platform/macos/PostedCursor.h"

#include <algorithm>

namespace platform::quartz {
namespace {

bool SamePlace(Point a, Point b) { return a.x == b.x && a.y == b.y; }

}  // namespace

bool PostedCursor::Unseen(Point reported) const {
    if (onTheWay_.empty() || SamePlace(reported, onTheWay_.back())) return false;
    return SamePlace(reported, shownBefore_) ||
           std::any_of(onTheWay_.begin(), onTheWay_.end(), [reported](Point place) { return SamePlace(place, reported); });
}

Point PostedCursor::Newest(Point reported) {
    if (Unseen(reported)) return onTheWay_.back();
    onTheWay_.clear();
    return reported;
}

void PostedCursor::Posted(Point place, Point reported) {
    if (onTheWay_.empty()) shownBefore_ = reported;
    onTheWay_.push_back(place);
    if (onTheWay_.size() > kKept) {
        shownBefore_ = onTheWay_.front();
        onTheWay_.erase(onTheWay_.begin());
    }
}

}  // namespace platform::quartz
