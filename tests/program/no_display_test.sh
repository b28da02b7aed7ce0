#!/usr/bin/env bash
# The program started where its windows cannot be shown: a display that nothing answers, or none
# named while the toolkit is told to draw on X. It says so in one line naming the display, ends
# with 1, and leaves nothing in its home (no lock naming a process that never ran). Drawn
# offscreen, the same display named is no matter.
#
#   no_display_test.sh PROGRAM
set -uo pipefail
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# A display number no server uses: no socket in the file system nor in the abstract namespace,
# and no server's lock (a server that is starting has one).
number=19
while [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]] ||
  grep -q "@/tmp/.X11-unix/X$number\$" /proc/net/unix 2>/dev/null; do
  number=$((number + 1))
done

# Each case: the environment, then what the program says on standard error.
cases=(
  "DISPLAY=:$number|zoral: cannot reach the display :$number"
  "QT_QPA_PLATFORM=xcb|zoral: cannot reach a display: DISPLAY names none"
  "WAYLAND_DISPLAY=wayland-$number|zoral: cannot reach a display: DISPLAY names none"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r setting said <<<"$entry"
  home=$work/home-${setting%%=*}
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_DATA_HOME="$home" \
    XDG_RUNTIME_DIR="$work/runtime" "$setting" "$program" >"$work/out" 2>"$work/err"
  status=$?
  ((status == 1)) || fail "$setting: exit status $status, not 1: $(cat "$work/err")"
  [[ $(cat "$work/err") == "$said" ]] || fail "$setting: said \"$(cat "$work/err")\", not \"$said\""
  [[ ! -s $work/out ]] || fail "$setting: printed: $(cat "$work/out")"
  [[ ! -e $home ]] || fail "$setting: left in its home: $(cd "$home" && find . -type f)"
done

# Drawn offscreen the display is not needed: the program runs, quits and ends with 0.
echo '[{"quit": {}}]' >"$work/quit.json"
env -u WAYLAND_DISPLAY XDG_DATA_HOME="$work/home-offscreen" XDG_RUNTIME_DIR="$work/runtime" \
  DISPLAY=:$number QT_QPA_PLATFORM=offscreen "$program" --script "$work/quit.json" --virtual-clock \
  >"$work/out" 2>"$work/err"
status=$?
((status == 0)) || fail "offscreen with the display :$number named: exit status $status: $(cat "$work/err")"
grep -qx "Zoral: Exiting..." "$work/out" || fail "offscreen: the program did not run and quit"

exit $((failures > 0))
