# A gesture's preview as a person meets it: on bare Xvfb, with a window manager, a compositor and a
# tray, and at scale 2; light and dark.
#
# The fingers scroll on a window's title bar and then turn up, across and down, so that the
# preview glides between the left half and its quarters for a few seconds, each glide ending in a
# frame that stays while the fingers rest, and the last in a long rest. Then:
# - the tooltip (the action the gesture carries out) lies above the preview in the X server's
#   stacking order;
# - where the screen cannot blend (no compositing manager), the preview is an outline and the
#   pixels inside it are what lies under it; with a compositor it veils them;
# - no screenshot taken while it glides shows black or white that was not there before (a window
#   shown at a new size before it was painted); the root window gets a colour of its own for it.

# The program's mapped windows on the X server but its preferences window: "ID W H X Y" a line.
preview_windows() {
  local id
  for id in $(xdotool search --onlyvisible --class zoral 2>/dev/null); do
    [[ $(xdotool getwindowname "$id" 2>/dev/null) == Zoral ]] && continue
    xwininfo -id "$id" | awk -v id="$id" '/Absolute upper-left X/ { x = $NF }
      /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $NF } /Height:/ { h = $NF }
      END { print id, w, h, x, y }'
  done
}

# The tooltip's and the preview's windows, as "ID W H X Y" in preview_tooltip and preview_window:
# they stand apart from the Welcome popover by their sizes.
preview_found() {
  local scale=$1 windows
  windows=$(preview_windows)
  preview_tooltip=$(awk -v s="$scale" '$2 > 1 && $2 <= 60 * s && $3 <= 60 * s' <<<"$windows" | head -1)
  preview_window=$(awk -v s="$scale" '$2 >= 300 * s && $3 >= 300 * s' <<<"$windows" | head -1)
  [[ -n $preview_tooltip && -n $preview_window ]]
}

# The root's child that holds the window: itself, or the window manager's frame around it.
preview_top_level() {
  local id=$1 parent root
  root=$(xwininfo -root | awk '/Window id:/ { print $4; exit }')
  while parent=$(xwininfo -id "$id" -children | awk '/Parent window id:/ { print $4; exit }') &&
    [[ -n $parent && $((parent)) != $((root)) ]]; do
    id=$parent
  done
  echo $((id))
}

# Whether the first window lies above the second among the root's children (xwininfo lists them
# from the top down).
preview_above() {
  local upper lower id
  upper=$(preview_top_level "$1")
  lower=$(preview_top_level "$2")
  for id in $(xwininfo -root -children | awk '$1 ~ /^0x/ { print $1 }'); do
    (($((id)) == upper)) && return 0
    (($((id)) == lower)) && return 1
  done
  return 1
}

# preview_settles NAME: takes screenshots as NAME until two in a row are the same.
preview_settles() {
  local name=$1
  shot "$name" || return 1
  settled_now() {
    shot "$name-again" || return 1
    if differs "$name" "$name-again"; then
      mv "$shots/$name-again.png" "$shots/$name.png"
      return 1
    fi
    rm -f "$shots/$name-again.png"
  }
  poll 15 settled_now
}

# preview_pass NAME APPEARANCE SCALE COMPOSITED [ENV=VALUE...]
preview_pass() {
  local name=$1 a=$2 scale=$3 composited=$4
  shift 4
  local moves='{"travel": [-300, 0], "events": 30, "holdAfter": 0.6}' turn
  for turn in 1 2 3; do
    moves="$moves, {\"travel\": [0, -150], \"events\": 15, \"holdAfter\": 0.4},
      {\"travel\": [-150, 0], \"events\": 15, \"holdAfter\": 0.4},
      {\"travel\": [0, 150], \"events\": 15, \"holdAfter\": 0.4},
      {\"travel\": [-150, 0], \"events\": 15, \"holdAfter\": 0.4}"
  done
  # The long rest, in which the preview surely rests for the driver, however slow the machine.
  moves="$moves, {\"travel\": [0, -150], \"events\": 15, \"holdAfter\": 20}"
  program_start "$name" "[{\"appearance\": \"$a\"}, {\"trusted\": true},
 {\"launch\": {}},
 {\"waitForFile\": \"$work/$name/flags/gesture\"},
 {\"hardware\": [{\"pointer\": [520, 90]}, {\"scroll\": {\"moves\": [$moves]}}]},
 {\"waitForFile\": \"$work/$name/flags/quit\"}, {\"quit\": {}}]" QT_SCALE_FACTOR="$scale"
  window_up() { [[ -n $(window_origin) ]]; }
  poll 30 window_up || { fail "$name: no window"; return; }
  # A root of a colour that is neither black nor white (a compositor paints its own grey), set
  # while the program is connected: a server without clients resets it.
  "$pixels" background '#3a6ea5' || fail "$name: the root keeps its colour"
  poll 15 popover >/dev/null || fail "$name: no Welcome popover"
  preview_settles "$name-01-before" || fail "$name: the screen does not settle"
  flag gesture
  poll 15 preview_found "$scale" || { fail "$name: no preview with its tooltip"; return; }
  local id w h x y tid tw th tx ty
  read -r tid tw th tx ty <<<"$preview_tooltip"

  # The glides: the screen taken in a loop for a few seconds, and at once after each change of
  # the preview's window.
  local glides skip
  skip="$((tx - 4 * scale)) $((ty - 4 * scale)) $((tw + 8 * scale)) $((th + 8 * scale))"
  # shellcheck disable=SC2086
  glides=$("$pixels" glide "$shots/$name-01-before.png" 3 "$shots/$name-02-glide" \
    "${preview_window%% *}" $skip) ||
    fail "$name: the screen cannot be taken"
  # The preview at rest (on the left half or a quarter) for a screenshot: its geometry and the
  # tooltip's are read with the picture, the server held still, so that they cannot disagree.
  local rest
  rest=$("$pixels" rest 30 "$shots/$name-03-preview.png" "${preview_window%% *}" "$tid") ||
    { fail "$name: the preview does not rest"; return; }
  read -r id w h x y <<<"$(sed -n 1p <<<"$rest")"
  read -r tid tw th tx ty <<<"$(sed -n 2p <<<"$rest")"
  ((h >= 300 * scale)) || fail "$name: the preview rests at ${w}x$h"
  preview_above "$tid" "$id" || fail "$name: the tooltip lies under the preview"
  # Inside the preview, away from its edge and below the tooltip.
  local top=$((ty + th > y ? ty + th + 12 * scale : y + 12 * scale))
  local inside
  inside=$("$pixels" changed "$shots/$name-01-before.png" "$shots/$name-03-preview.png" \
    $((x + 12 * scale)) "$top" $((w - 24 * scale)) $((y + h - 12 * scale - top)) | cut -d' ' -f1)
  if [[ $composited == no ]]; then
    ((inside == 0)) || fail "$name: the preview hides what lies under it ($inside pixels)"
    # Its outline stays drawn.
    differs "$name-01-before" "$name-03-preview" $((x + 1)) $((y + h / 2)) 2 20 ||
      fail "$name: the preview shows no outline"
  else
    ((inside > 0)) || fail "$name: the preview does not veil what lies under it"
  fi

  local frames distinct bad worst
  read -r frames distinct bad worst <<<"$glides"
  echo "preview $name: $frames pictures of the screen, $distinct changes, $bad unpainted (at most $worst pixels)"
  ((distinct >= 3)) || fail "$name: the screen changed $distinct times while the preview should glide"
  ((bad == 0)) || fail "$name: $bad of $frames pictures of the glides show unpainted areas"
  flag quit
  program_ended "$name"
}

check_preview() {
  display_start || return
  preview_pass preview-bare-light light 1 no
  preview_pass preview-bare-dark dark 1 no
  display_start --size 2880x1800 || return
  preview_pass preview-bare-scale2-light light 2 no
  display_start --wm --compositor --tray || return
  preview_pass preview-composited-light light 1 yes
  preview_pass preview-composited-dark dark 1 yes
  display_start --wm --compositor --tray --size 2880x1800 || return
  preview_pass preview-composited-scale2-dark dark 2 yes
  program_kill
  display_stop
}
