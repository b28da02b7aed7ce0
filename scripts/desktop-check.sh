#!/usr/bin/env bash
# The program on a screen, used as a person would: a real X server (Xvfb, started here, bare or with
# Debian's window manager, compositor and system tray), the program on the machine's clock in a
# fresh home, and a driver that only clicks and types through the server (xdotool) and looks at the
# screen (screenshots) and at the settings file after the program quit.
#
# The checks are the files of scripts/desktop-check/ (lib.sh holds what they share); each defines
# check_<its name> and starts the X server it needs. They all run, in the order of their names, in
# one shell: a function a check defines (even inside another) is everyone's, so it must not take a
# name that lib.sh or another check gives a function of its own.
#
#   bash scripts/desktop-check.sh [BUILD_DIR [CHECK...]]    (default build/release, with zoral and
#                                                            desktop-check-pixels built; every check)
# The screenshots stay in BUILD_DIR/desktop-check, emptied first, or in the folder that
# DESKTOP_CHECK_SHOTS names, which must be empty or new: runs side by side each take their own
# (each starts X servers of its own on free displays). Exit status 1 when a check fails.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
shift $(($# > 0 ? 1 : 0))
program=$build/apps/zoral/zoral
pixels=$build/tests/desktop_check/desktop-check-pixels
shots=${DESKTOP_CHECK_SHOTS:-$build/desktop-check}
CHECKS=("$@")
if (($# == 0)); then
  for file in "$root"/scripts/desktop-check/*.sh; do
    [[ $file == */lib.sh ]] || CHECKS+=("$(basename "$file" .sh)")
  done
fi

if [[ -n ${DESKTOP_CHECK_SHOTS:-} ]]; then
  mkdir -p "$shots"
  [[ -z $(ls -A "$shots") ]] || { echo "desktop-check: $shots is not empty" >&2 && exit 2; }
  shots=$(cd "$shots" && pwd)
else
  rm -rf "$shots"
  mkdir -p "$shots"
fi
work=$(mktemp -d)
# shellcheck source=desktop-check/lib.sh
source "$root/scripts/desktop-check/lib.sh"
cleanup() {
  program_kill
  display_stop
  [[ -n ${KEEP_WORK:-} ]] || rm -rf "$work"
}
trap cleanup EXIT

for check in "${CHECKS[@]}"; do
  [[ -f $root/scripts/desktop-check/$check.sh ]] || { fail "no check named $check"; continue; }
  # shellcheck source=/dev/null
  source "$root/scripts/desktop-check/$check.sh"
  began=$SECONDS
  "check_$check"
  echo "desktop-check: $check took $((SECONDS - began)) s"
done
echo "desktop-check: $failures failed checks; screenshots in $shots"
((failures == 0))
