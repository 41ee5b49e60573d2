#!/bin/bash
# The plugin loads the X libraries itself, once the X11 path is chosen: its
# executable names none of them (nor libxcb, which they pull in), so a start
# on Wayland or the portal maps none.
set -u
exe=$1
needed=$(readelf -d "$exe" | grep NEEDED)
# Something read: every executable here needs libc.
if ! grep -q 'libc\.so' <<<"$needed"; then
    echo "readelf found no libc among what $exe needs:" >&2
    echo "$needed" >&2
    exit 1
fi
if grep -E '\[lib(X|xcb)' <<<"$needed"; then
    echo "$exe links the X libraries above at start-up" >&2
    exit 1
fi
