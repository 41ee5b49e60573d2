#!/usr/bin/env bash
# shellcheck disable=SC2015  # ok and bad never fail: "test && ok || bad" is an if-then-else here
# What can be checked of deckmouse on a Mac, in one command, without Xcode:
#
#   tools/mac-check.sh [--plugin DIR] [--tests DIR] [--exe EXE] [--yes]
#
#   --plugin  the unpacked org.deckmouse.sdPlugin folder (default: the one
#             Stream Deck installed)
#   --tests   a folder holding deckmouse_unit_tests and
#             deckmouse_macos_backend_tests from build/macos-arm64/tests
#   --exe     the executable the host runs (default: bin/deckmouse-macos in
#             the folder, which the executable's checks read in any case)
#   --yes     consent given: the plugin clicks, drags and scrolls in a window
#             this script opens, then is killed with a button held
#
# It runs the unit-test runners, reads the executable (lipo -archs, otool -L,
# vtool -show-build where the command line tools are installed; file and
# codesign -v always), tells whether the folder is quarantined, and then,
# with consent and Stream Deck closed, runs the plugin under a tiny host
# (tools/mac-check/host.pl) against a window that records what it receives
# (tools/mac-check/window.js), and prints what worked. Elsewhere than on a Mac
# only the unit tests, `file` and the host run, the host against the plugin
# given by --exe, with no window.
# Exit status: 0 when nothing failed.
set -u
here=$(cd "$(dirname "$0")" && pwd)
plugin="$HOME/Library/Application Support/com.elgato.StreamDeck/Plugins/org.deckmouse.sdPlugin"
tests=""
exe=""
consent=no
while [ $# -gt 0 ]; do
  case "$1" in
    --plugin) plugin=$2; shift 2 ;;
    --tests) tests=$2; shift 2 ;;
    --exe) exe=$2; shift 2 ;;
    --yes) consent=yes; shift ;;
    *) echo "unknown argument $1 (see the head of $0)" >&2; exit 2 ;;
  esac
done
[ -n "$exe" ] || exe="$plugin/bin/deckmouse-macos"
# Whole paths: the host starts the plugin from its folder, and what is left
# of it after the kill is found by its path.
exe="$(cd "$(dirname "$exe")" 2>/dev/null && pwd)/$(basename "$exe")"
plugin="$(cd "$plugin" 2>/dev/null && pwd)" || plugin=""
mac=no
[ "$(uname -s)" = Darwin ] && mac=yes
passed=0
failed=0

ok() { echo "ok    $*"; passed=$((passed + 1)); }
bad() { echo "FAIL  $*"; failed=$((failed + 1)); }
skip() { echo "skip  $*"; }
note() { echo "note  $*"; }
section() { echo; echo "== $*"; }

section "unit tests built for the Mac"
if [ -z "$tests" ]; then
  skip "no --tests folder"
else
  for runner in "$tests/deckmouse_unit_tests" "$tests/deckmouse_macos_backend_tests"; do
    if [ ! -x "$runner" ]; then bad "$runner is missing or not executable"; continue; fi
    # Each test in a process of its own, as ctest runs them.
    count=0
    failures=0
    while read -r test; do
      count=$((count + 1))
      if ! "$runner" --gtest_filter="$test" >/dev/null 2>&1; then
        bad "$(basename "$runner") $test"
        failures=$((failures + 1))
      fi
    done < <("$runner" --gtest_list_tests | awk '/^[^ ]/ {suite = $1} /^  / {print suite $1}')
    if [ "$count" -eq 0 ]; then bad "$(basename "$runner") lists no test"
    elif [ "$failures" -eq 0 ]; then ok "$(basename "$runner"): $count tests"; fi
  done
fi

section "the executable"
package_exe="$plugin/bin/deckmouse-macos"
if [ ! -f "$package_exe" ]; then
  bad "no executable at $package_exe"
else
  description=$(file -b "$package_exe")
  case "$description" in
    *"universal binary with 2 architectures"*x86_64*arm64*) ok "file: a universal binary of x86_64 and arm64" ;;
    *) bad "file: $description" ;;
  esac
  # Without the command line tools these are stubs that offer to install them.
  if [ "$mac" = no ]; then
    skip "lipo, otool, vtool and codesign: not on a Mac"
  elif xcode-select -p >/dev/null 2>&1; then
    archs=$(lipo -archs "$package_exe" 2>&1)
    [ "$archs" = "x86_64 arm64" ] && ok "lipo -archs: $archs" || bad "lipo -archs: $archs"
    for arch in x86_64 arm64; do
      libraries=$(otool -arch "$arch" -L "$package_exe" | tail -n +2 | awk '{print $1}' | tr '\n' ' ')
      [ "$libraries" = "/usr/lib/libSystem.B.dylib " ] && ok "otool -L ($arch): libSystem alone" ||
        bad "otool -L ($arch): $libraries"
      minos=$(vtool -arch "$arch" -show-build "$package_exe" 2>&1 | awk '$1 == "minos" {print $2}')
      [ "$minos" = 11.0 ] && ok "vtool -show-build ($arch): macOS 11.0" || bad "vtool -show-build ($arch): minos '$minos'"
    done
  else
    skip "lipo, otool and vtool: the command line tools are not installed (xcode-select --install)"
  fi
  if [ "$mac" = yes ]; then
    if signature=$(codesign -v "$package_exe" 2>&1); then ok "codesign -v: valid"; else bad "codesign -v: $signature"; fi
    codesign -dv "$package_exe" 2>&1 | grep -q 'Signature=adhoc' && note "signed ad hoc, as built"
  fi
fi

section "quarantine"
if [ "$mac" = no ]; then
  skip "not on a Mac"
elif xattr -p com.apple.quarantine "$plugin" >/dev/null 2>&1 || xattr -p com.apple.quarantine "$package_exe" >/dev/null 2>&1; then
  note "the folder carries com.apple.quarantine (it came through a browser): whether the plugin starts below is item 7 of the README's list"
else
  note "no quarantine attribute on the folder or the executable"
fi

# What the host and the window saw of the run, once the plugin registered.
judge_run() {
  alerts=$(grep '^alert ' "$work/host" | cut -d' ' -f2- | tr '\n' ',')
  [ -z "$alerts" ] && ok "no key showed the alert" || bad "keys showed the alert: $alerts (see the plugin's log below)"
  host "pointer $middle_x $spot_y" && ok "the pointer placed at $middle_x,$spot_y, as the plugin reads it" ||
    bad "the pointer placed: $(grep '^pointer' "$work/host") where $middle_x $spot_y was asked"
  guardian=$(sed -n 's/^guardian //p' "$work/host")
  [ -n "$guardian" ] && [ "$guardian" != none ] && ok "a guardian ran beside the plugin (process $guardian)" ||
    bad "no guardian ran beside the plugin"
  grep -q '^killed ' "$work/host" && ok "the plugin killed with a drag lock held" || bad "the plugin was not killed: $(tail -1 "$work/host")"
  [ "$guardian_gone" = yes ] && ok "no deckmouse process left after the kill: the guardian ended" ||
    bad "a deckmouse process is left after the kill: $(pgrep -fl -- "^$exe" | tr '\n' ' ')"

  if [ "$mac" = yes ]; then
    events="$work/events"
    # An event of the kind and button at a spot (within a point), with extra
    # words it must hold.
    seen() {
      awk -v kind="$1" -v button="$2" -v x="$3" -v y="$4" -v extra="${5:-}" '
        $1 == kind && $2 == button && ($3 - x) ^ 2 <= 1 && ($4 - y) ^ 2 <= 1 && (extra == "" || index($0, extra)) {found = 1}
        END {exit !found}' "$events"
    }
    seen down 0 "$left_x" "$spot_y" clicks=1 && seen up 0 "$left_x" "$spot_y" && ok "a click" ||
      bad "no click at $left_x,$spot_y"
    seen down 0 "$right_x" "$spot_y" clicks=2 && ok "a double-click (click count 2)" ||
      bad "no double-click at $right_x,$spot_y"
    if awk '$1 == "drag" && $2 == 0 && ($6 != "dx=0" || $7 != "dy=0") {found = 1} END {exit !found}' "$events" &&
      seen up 0 "$right_x" "$spot_y"; then
      ok "a drag lock's drag, with motion, let go of at $right_x,$spot_y"
    else
      bad "no drag with motion ending at $right_x,$spot_y"
    fi
    up=$(awk '$1 == "scroll" && $4 ~ /^dy=[0-9.]+$/ && $4 != "dy=0" {print; exit}' "$events")
    [ -n "$up" ] && ok "a scroll up: $up" || bad "no upward scroll (wheel 360): $(grep scroll "$events" | head -2 | tr '\n' ' ')"
    right=$(awk '$1 == "scroll" && $5 ~ /^dx=-/ {print; exit}' "$events")
    [ -n "$right" ] && ok "a scroll right: $right" || bad "no scroll right (hwheel 240)"
    seen down 0 "$middle_x" "$spot_y" flags=command && ok "a Command-click" ||
      bad "no Command-click at $middle_x,$spot_y"
    # The kill came with the left button down: only the guardian's release
    # can make the presses and releases even.
    last=$(tail -1 "$events")
    if awk '$1 == "down" && $2 == 0 {d++} $1 == "up" && $2 == 0 {u++} END {exit !(d > 0 && d == u)}' "$events" &&
      [ "${last%% *}" = up ]; then
      ok "the guardian let go of the left button after the kill: $last"
    else
      bad "the left button was not let go of after the kill; the window's last event: $last"
    fi
    note "inverted=1 on the scrolls means that \"Natural scrolling\" is on; a posted wheel scrolls the same way whatever the setting"
  else
    skip "what a window saw: only on a Mac"
  fi
}

section "the plugin under a tiny host"
if [ "$consent" != yes ]; then
  if [ -t 0 ]; then
    echo "The plugin will now click, drag and scroll in a window this script opens, for about"
    echo "20 seconds, and end killed with the left button held, which its guardian lets go of."
    echo "Leave the mouse and keyboard alone meanwhile. Stream Deck must be closed."
    printf "Go ahead? Type yes: "
    read -r consent
  fi
fi
if [ "$consent" != yes ]; then
  skip "no consent"
elif [ "$mac" = yes ] && pgrep -x "Stream Deck" >/dev/null; then
  bad "Stream Deck is running: quit it, so that only this host's plugin posts input"
elif [ ! -x "$exe" ] || [ -z "$plugin" ]; then
  bad "cannot run $exe from the plugin folder"
else
  work=$(mktemp -d)
  trap 'touch "$work/stop"; rm -rf "$work"' EXIT
  area="100,100,800,400"
  if [ "$mac" = yes ]; then
    osascript -l JavaScript "$here/mac-check/window.js" "$work/events" "$work/area" "$work/stop" &
    for _ in $(seq 100); do [ -s "$work/area" ] && break; sleep 0.1; done
    if [ -s "$work/area" ]; then area=$(cat "$work/area"); else bad "the check's window did not open"; fi
    sleep 1
  fi
  perl "$here/mac-check/host.pl" --exe "$exe" --folder "$plugin" --area "$area" --kill --log "$work/log" \
    >"$work/host" 2>&1
  # The guardian has let go of the lock's button and ended.
  for _ in $(seq 40); do pgrep -f -- "^$exe" >/dev/null || break; sleep 0.05; done
  guardian_gone=yes
  pgrep -f -- "^$exe" >/dev/null && guardian_gone=no
  sleep 0.5
  touch "$work/stop"
  wait

  IFS=, read -r ax ay aw ah <<<"$area"
  spot_x() { awk -v a="$ax" -v w="$aw" -v f="$1" 'BEGIN {print int(a + w * f)}'; }
  spot_y=$(awk -v a="$ay" -v h="$ah" 'BEGIN {print int(a + h * 0.5)}')
  left_x=$(spot_x 0.25) middle_x=$(spot_x 0.5) right_x=$(spot_x 0.75)
  host() { grep -q "^$1\$" "$work/host"; }
  if host registered; then
    ok "the plugin registered"
    judge_run
  else
    bad "the plugin did not register: $(head -3 "$work/host")"
  fi
  if [ "$failed" -gt 0 ]; then
    echo "-- the host's steps:"; cat "$work/host"
    echo "-- the plugin's log:"; cat "$work/log"
  fi
fi

echo
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
