# The preferences window from the keyboard (Xvfb with openbox), once light and once dark.
#
# The Diagnostics popover (General tab) and the modifier-key picker (Advanced tab) are opened with
# clicks and closed with Escape. Then, on the Advanced tab with the window made large enough for
# the whole page, a click on the page's background leaves no control focused, and Tab walks the
# page: each step changes the screen, and against the picture without focus the change ends at
# the focused control, further down the page than the one before (or on its line, further right).

prefs_keys_pass() {
  local a=$1
  local name=keys-$a
  prefs_start "$name" "$a" || return
  # The Diagnostics popover hangs right of its button.
  shot "$name-01-general"
  xdotool mousemove $((wx + 383)) $((wy + 234)) click 1
  poll 15 popover >/dev/null || fail "$name: no Diagnostics popover"
  shot "$name-02-diagnostics"
  xdotool key Escape
  poll 15 eval '! popover >/dev/null' || fail "$name: Escape leaves the Diagnostics popover open"
  # The modifier-key picker hangs below the General modifier's control.
  xdotool mousemove $((wx + 64)) $((wy + 70 + 36 * 5)) click 1
  screen_changes "$name-01-general" "$name-03-advanced" || fail "$name: no Advanced tab"
  xdotool mousemove $((wx + 345)) $((wy + 208)) click 1
  poll 15 popover >/dev/null || fail "$name: no modifier-key picker"
  shot "$name-04-picker"
  xdotool key Escape
  poll 15 eval '! popover >/dev/null' || fail "$name: Escape leaves the modifier-key picker open"

  # The whole page in sight, then no control focused: a click on the page's empty right side.
  xdotool windowsize "$prefs_id" 1070 800
  poll 10 eval '[[ $(prefs_geometry | cut -d" " -f3) == 1070 ]]' || fail "$name: no resize"
  read -r wx wy < <(window_origin)
  xdotool mousemove $((wx + 1000)) $((wy + 300)) click 1
  settled "$name-05-no-focus"
  local step previous=$name-05-no-focus x y w h last_r=-1 last_b=-1
  for step in 01 02 03 04 05 06 07 08 09 10 11 12; do
    xdotool key Tab
    screen_changes "$previous" "$name-06-tab-$step" ||
      { fail "$name: Tab step $step changes nothing on the screen"; break; }
    # What differs from the page without focus ends at the control that has it now (a control
    # left behind may keep a trace of its focus, but the walk goes down the page).
    read -r x y w h < <(changed_box "$name-05-no-focus" "$name-06-tab-$step")
    echo "desktop-check: $name Tab step $step: changes at $x,$y ${w}x$h"
    if ((w == 0 || x < wx + 150 || y < wy + 52)); then
      fail "$name: Tab step $step shows no focused control in the page ($x,$y ${w}x$h)"
    elif ((last_b >= 0)) && ! ((y + h > last_b + 5 || (y + h >= last_b - 5 && x + w > last_r))); then
      fail "$name: Tab step $step goes back up the page (to $((x + w)),$((y + h)) from $last_r,$last_b)"
    fi
    last_r=$((x + w)) last_b=$((y + h))
    previous=$name-06-tab-$step
  done
  flag quit
  program_ended "$name"
}

check_prefs_keys() {
  display_start --wm || return
  prefs_keys_pass light
  program_kill
  prefs_keys_pass dark
  program_kill
  display_stop
}
