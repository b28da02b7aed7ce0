#!/usr/bin/env bash
# The program on a screen, used as a person would: a real X server (Xvfb, started here, with no
# system tray and no window manager), the program on the machine's clock in a fresh home, and a
# driver that only clicks through the server (xdotool) and looks at the screen (screenshots) and
# at the settings file after the program quit. Once with the light appearance, once with the dark.
#
# Each pass: the first launch without the Accessibility permission shows the Accessibility sheet;
# the person clicks Request Access and grants the permission (the script's step waits for the
# driver's word), and the sheet closes by itself; the Welcome popover follows and is stepped
# through to its end; a checkbox is ticked (Haptic feedback); each sidebar row is clicked and shows
# its tab, ending on Apps; a gesture on a window's title bar shows its preview, which goes when the
# resting fingers cancel it; the program quits. Then the settings file holds prefsLastTab 3 and
# hapticFeedback false. Texts' contrast is measured from the screenshots' pixels (at least 4.5:1).
#
#   bash scripts/desktop-check.sh [BUILD_DIR]     (default build/debug, with zoral and
#                                                  desktop-check-pixels built)
# The screenshots stay in BUILD_DIR/desktop-check. Exit status 1 when a check fails.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build/debug}" && pwd)
program=$build/apps/zoral/zoral
pixels=$build/tests/desktop_check/desktop-check-pixels
shots=$build/desktop-check
rm -rf "$shots"
mkdir -p "$shots"
work=$(mktemp -d)
failures=0
fail() {
  echo "desktop-check: $*" >&2
  failures=$((failures + 1))
}

zoral=
Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
cleanup() {
  [[ -n $zoral ]] && kill "$zoral" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  [[ -n ${KEEP_WORK:-} ]] || rm -rf "$work"
}
trap cleanup EXIT

# poll SECONDS COMMAND...: runs the command until it succeeds, at most that long.
poll() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.1
  done
}
poll 20 test -s "$work/display"
export DISPLAY=:$(cat "$work/display")

shot() { import -window root "$shots/$1.png"; }
# differs A B [X Y W H]: whether the screenshots differ (within the rectangle).
differs() {
  local count
  count=$("$pixels" changed "$shots/$1.png" "$shots/$2.png" "${@:3}" | cut -d' ' -f1)
  ((count > 0))
}
# screen_changes FROM NAME [X Y W H]: takes screenshots as NAME until one differs from FROM.
screen_changes() {
  local from=$1 name=$2
  shift 2
  changed_now() { shot "$name" && differs "$from" "$name" "$@"; }
  poll 15 changed_now "$@"
}
# screen_returns TO NAME X Y W H: takes screenshots as NAME until the rectangle is as in TO.
screen_returns() {
  local to=$1 name=$2
  shift 2
  back_now() { shot "$name" && ! differs "$to" "$name" "$@"; }
  poll 15 back_now "$@"
}
# contrast NAME WHAT X Y W H: the text's contrast in the rectangle, reported and checked.
contrast() {
  local name=$1 what=$2 ratio background text
  shift 2
  read -r ratio background text < <("$pixels" contrast "$shots/$name.png" "$@")
  echo "contrast $ratio:1 ($text on $background): $what, $name"
  awk -v r="$ratio" 'BEGIN { exit !(r >= 4.5) }' || fail "$name: $what stands at $ratio:1"
}
# The program's window on the X server: "X Y" of its top-left corner.
window_origin() { xwininfo -root -tree | awk '/"Zoral": \("zoral"/ { split($NF, a, "+"); print a[2], a[3] }'; }
# The popover's window while it is mapped: "W H X Y" (the program's small windows are the only
# others, and come later).
popover() {
  local id
  for id in $(xwininfo -root -tree | awk '/"zoral": \("zoral"/ && !/ 1x1\+/ { print $1 }'); do
    xwininfo -id "$id" | awk '/Map State: IsViewable/ { m = 1 }
      /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
      /Width:/ { w = $NF } /Height:/ { h = $NF } END { if (!m) exit 1; print w, h, x, y }' &&
      return 0
  done
  return 1
}
# right_button_edge NAME X0 X1 Y: the x of the rightmost pixel on the row that stands apart from
# the row's most common grey (the right edge of the rightmost button).
right_button_edge() {
  convert "$shots/$1.png" -crop "$(($3 - $2))x1+$2+$4" +repage -colorspace Gray txt:- |
    sed -n 's/^\([0-9]*\),0: .*gray(\([0-9.]*\)).*/\1 \2/p' |
    awk -v x0="$2" '{ x[NR] = $1; g[NR] = $2; n[$2]++ }
      END { for (v in n) if (n[v] > n[mode] || mode == "") mode = v
            for (i = NR; i > 0; i--) if (g[i] - mode > 40 || mode - g[i] > 40) { print x0 + x[i]; exit }
            exit 1 }'
}

pass() {
  local appearance=$1
  local home=$work/$appearance
  local flags=$home/flags
  mkdir -p "$flags" "$home/runtime"
  chmod 700 "$home/runtime"
  cat >"$home/script.json" <<EOF
[{"appearance": "$appearance"}, {"trusted": false}, {"launch": {}},
 {"waitForFile": "$flags/granted"}, {"trusted": true},
 {"waitForFile": "$flags/gesture"},
 {"hardware": [{"pointer": [520, 90]},
               {"scroll": {"moves": [{"travel": [-400, 0], "events": 120, "holdAfter": 3}]}}]},
 {"waitForFile": "$flags/quit"}, {"quit": {}}]
EOF
  XDG_DATA_HOME=$home XDG_RUNTIME_DIR=$home/runtime QT_QPA_PLATFORM=xcb \
    "$program" --script "$home/script.json" >"$shots/$appearance-log.txt" 2>"$home/err" &
  zoral=$!
  local a=$appearance
  window_up() { [[ -n $(window_origin) ]]; }
  poll 30 window_up || { fail "$a: no window"; return; }
  read -r wx wy < <(window_origin)
  # The Accessibility sheet, painted over the General tab.
  sheet_up() { shot "$a-01-accessibility-sheet" &&
    [[ $("$pixels" colour "$shots/$a-01-accessibility-sheet.png" $((wx + 200)) $((wy + 60))) != "#000000" ]]; }
  poll 30 sheet_up || fail "$a: the Accessibility sheet is not painted"
  contrast "$a-01-accessibility-sheet" "the sheet's text" $((wx + 185)) $((wy + 95)) 400 70
  xdotool mousemove $((wx + 332)) $((wy + 186)) click 1
  touch "$flags/granted"
  # The sheet's title goes with it (a press of its button changes only the button row).
  screen_changes "$a-01-accessibility-sheet" "$a-02-access-granted" $((wx + 180)) $((wy + 60)) 400 30 ||
    fail "$a: the Accessibility sheet stays up after access was granted"
  # The Welcome popover, stepped through with its rightmost button (Next, then the last one).
  poll 15 popover >/dev/null || fail "$a: no Welcome popover"
  local step=0 pw ph px py edge previous
  while read -r pw ph px py < <(popover) && ((step < 10)); do
    step=$((step + 1))
    previous=$a-03-welcome-$step
    shot "$previous"
    ((step == 1)) && contrast "$previous" "the Welcome popover's text" $((px + 14)) $((py + 10)) $((pw - 28)) 80
    edge=$(right_button_edge "$previous" "$px" $((px + pw - 20)) $((py + ph - 28))) ||
      { fail "$a: the Welcome popover's step $step shows no button"; break; }
    xdotool mousemove $((edge - 25)) $((py + ph - 28)) click 1
    screen_changes "$previous" "$a-03-welcome-$step-clicked" "$px" "$py" "$pw" "$ph" ||
      { fail "$a: the Welcome popover's step $step does not answer"; break; }
  done
  ((step >= 8)) || fail "$a: the Welcome popover ended after $step steps"
  popover >/dev/null && fail "$a: the Welcome popover stays up"
  # A checkbox of the General tab.
  xdotool mousemove $((wx + 64)) $((wy + 69)) click 1
  shot "$a-04-general"
  xdotool mousemove $((wx + 190)) $((wy + 178)) click 1
  screen_changes "$a-04-general" "$a-05-haptic-unticked" $((wx + 180)) $((wy + 168)) 20 20 ||
    fail "$a: the Haptic feedback checkbox does not tick"
  # Each sidebar row, ending on Apps.
  previous=$a-05-haptic-unticked
  local row name
  for row in 1:windows 2:snapping 3:apps 4:menubar 5:advanced 6:about 3:apps-again; do
    name=$a-06-tab-${row#*:}
    xdotool mousemove $((wx + 64)) $((wy + 69 + 36 * ${row%%:*})) click 1
    screen_changes "$previous" "$name" || fail "$a: the sidebar row ${row#*:} shows nothing new"
    previous=$name
  done
  # Each text on its own: a rectangle's contrast is that of its most distinct text.
  contrast "$a-06-tab-about" "the About tab's title" $((wx + 280)) $((wy + 84)) 120 22
  contrast "$a-06-tab-about" "the About tab's version and gesture count" $((wx + 285)) $((wy + 106)) 120 32
  contrast "$a-06-tab-about" "the sidebar's Windows row" $((wx + 46)) $((wy + 96)) 90 18
  # A gesture's preview comes and goes.
  shot "$a-07-before-gesture"
  touch "$flags/gesture"
  screen_changes "$a-07-before-gesture" "$a-08-gesture-preview" 0 25 720 804 ||
    fail "$a: the gesture shows no preview"
  screen_returns "$a-07-before-gesture" "$a-09-gesture-ended" 0 25 720 804 ||
    fail "$a: the gesture's preview stays after the gesture"
  touch "$flags/quit"
  poll 30 eval '! kill -0 "$zoral" 2>/dev/null' || fail "$a: the program does not quit"
  wait "$zoral" || fail "$a: the program ended with $?: $(cat "$home/err")"
  zoral=
  if [[ -s $home/err ]]; then fail "$a: standard error: $(cat "$home/err")"; fi
  local settings=$shots/$a-settings.plist
  cp "$home/zoral/home/Library/Preferences/io.zoral.Zoral.plist" "$settings"
  tr -d '\n\t' <"$settings" | grep -Eq '<key>prefsLastTab</key><(integer|string)>3</' ||
    fail "$a: prefsLastTab is not 3 in the settings file"
  tr -d '\n\t' <"$settings" | grep -q '<key>hapticFeedback</key><false/>' ||
    fail "$a: hapticFeedback is not false in the settings file"
}

pass light
if [[ -n $zoral ]]; then
  kill "$zoral"
  wait "$zoral" || true
  zoral=
fi
pass dark
echo "desktop-check: $failures failed checks; screenshots in $shots"
((failures == 0))
