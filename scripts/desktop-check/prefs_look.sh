# The preferences window as a person uses it with the mouse wheel and the keyboard, under a window
# manager (openbox), once light and once dark, one program start each.
#
# The program starts trusted (the window shows at the first launch, with the Welcome popover,
# which is closed), with the hotkeys on so that their pop-ups take part. Every tab is visited; the
# wheel turns one notch over each slider and pop-up, and over one spot of the scrolling tabs that
# have neither: the page scrolls (the pixel tool finds its content moved the wheel's way), and a
# notch back brings the page back exactly as it was, the control unchanged: the page is compared
# with the pointer away from the window and no hover tooltip up, before and after. After the quit
# the settings file holds what it held before the wheel turned (the tab shown last aside).
#
# Measured on the screen, each at least 3:1 against its background: an unticked checkbox's box,
# a slider's tick marks, and the ring that shows the keyboard's focus after a Tab.

# Where the controls stand, in the window at the page's top, as "tab:x:y:what"; a spot below the
# page's fold is scrolled to first.
prefs_look_spots=(
  0:400:308:sensitivity-slider 0:400:336:cancel-slider 0:385:533:tooltip-size-slider
  1:300:200:windows-page
  2:425:113:gap-slider 2:288:347:center-pop-up
  3:300:200:apps-page
  4:300:200:menubar-page
  5:375:398:arrows-pop-up 5:545:398:center-key-pop-up 5:420:453:resnap-slider
)
# The page in the window: its visible part left of the scroller, right of the sidebar.
prefs_look_pane_x=160
prefs_look_pane_y=60
prefs_look_pane_w=600
prefs_look_pane_h=455

# prefs_look_shift FROM TO: how far the page's content moved up between two screenshots.
prefs_look_shift() {
  "$pixels" shift "$shots/$1.png" "$shots/$2.png" $((wx + prefs_look_pane_x)) $((wy + prefs_look_pane_y)) \
    "$prefs_look_pane_w" "$prefs_look_pane_h" | cut -d' ' -f1
}

# prefs_look_notch NAME BUTTON: one notch of the wheel where the pointer is (button 5 down, 4 up);
# waits for the page's content to move the wheel's way (a hover tooltip that comes meanwhile moves
# nothing) and sets moved to how far it moved up: what it last found when it does not. The
# screenshot it took becomes the current one (shot_now).
prefs_look_notch() {
  local name=$1 button=$2 before=$shot_now
  moved=0
  xdotool click "$button"
  scrolled_now() {
    shot "$name" && moved=$(prefs_look_shift "$before" "$name") &&
      ((button == 5 ? moved > 0 : moved < 0))
  }
  poll 15 scrolled_now || true
  shot_now=$name
}

# prefs_look_park NAME: the pointer away from the window, no hover tooltip up and the screen
# settled; the picture NAME becomes the current one.
prefs_look_park() {
  xdotool mousemove "${prefs_look_away[@]}"
  no_tooltip() { [[ $("$pixels" tooltips) == 0 ]]; }
  poll 15 no_tooltip || fail "$1: a hover tooltip stays up with the pointer away"
  prefs_look_settle "$1"
}

# prefs_look_settle NAME: takes screenshots as NAME until two in a row are alike (a control under
# the pointer shows that it is), and makes the last one the current one.
prefs_look_settle() {
  local previous
  shot "$1"
  alike_now() { previous=$1-settling && cp "$shots/$1.png" "$shots/$previous.png" && shot "$1" &&
    ! differs "$previous" "$1"; }
  poll 5 alike_now "$1" || fail "$1: the screen does not settle"
  rm -f "$shots/$1-settling.png"
  shot_now=$1
}

# The settings file as one line per setting, the tab shown last left out.
prefs_look_settings() {
  tr -d '\n\t' <"$1" | sed 's|<key>|\n<key>|g' | sed -n 's|</dict></plist>||; /^<key>/p' |
    grep -v '^<key>prefsLastTab</key>' | sort
}

prefs_look_pass() {
  local a=$1
  program_start "look-$a" "[{\"appearance\": \"$a\"}, {\"trusted\": true}, {\"launch\": {}},
 {\"meanwhile\": {\"defaults\": {\"key\": \"hotkeys\", \"value\": true}}},
 {\"waitForFile\": \"$work/look-$a/flags/quit\"}, {\"quit\": {}}]"
  window_up() { [[ -n $(window_origin) ]]; }
  poll 30 window_up || { fail "$a: no window"; return; }
  read -r wx wy < <(window_origin)
  # The Welcome popover of the first launch, closed with its first button.
  local pw ph px py
  poll 15 popover >/dev/null || fail "$a: no Welcome popover"
  if read -r pw ph px py < <(popover); then
    xdotool mousemove $((px + 56)) $((py + ph - 28)) click 1
    gone() { ! popover >/dev/null; }
    poll 15 gone || fail "$a: the Welcome popover stays up"
  fi
  # What the settings file holds before the wheel turns (written a moment after each change).
  local settings
  settings=$(settings_file)
  holds_start() { [[ -f $settings ]] && grep -q '<key>hotkeys</key>' "$settings" &&
    grep -q '<key>buildNumberOnboard</key>' "$settings"; }
  poll 15 holds_start || fail "$a: the settings file does not hold the hotkeys and the onboarding"
  prefs_look_settings "$settings" >"$shots/look-$a-settings-before.txt"

  # An unticked checkbox (Launch at login) and a slider's tick marks (Sensitivity) on General.
  xdotool mousemove $((wx + 64)) $((wy + 69)) click 1
  shot "look-$a-general"
  minimum=3 contrast "look-$a-general" "an unticked checkbox's box" $((wx + 177)) $((wy + 145)) 10 9
  minimum=3 contrast "look-$a-general" "a slider's tick marks" $((wx + 313)) $((wy + 317)) 175 6
  # The focus ring: the sidebar has the focus after its click; a Tab moves it to the right of the
  # sidebar (whose own ring goes).
  local page=($((wx + 156)) $((wy + 40)) 630 495)
  xdotool key Tab
  screen_changes "look-$a-general" "look-$a-focus" "${page[@]}" || fail "$a: a Tab shows no focus"
  local ratio ring covered count
  read -r ratio ring covered count < <("$pixels" ring "$shots/look-$a-general.png" \
    "$shots/look-$a-focus.png" "${page[@]}")
  echo "contrast $ratio:1 ($ring on $covered, $count pixels): the focus ring, look-$a-focus"
  awk -v r="$ratio" 'BEGIN { exit !(r >= 3) }' || fail "look-$a-focus: the focus ring stands at $ratio:1"

  # The wheel over each spot of each tab.
  local spot tab x y what row=0 scrolled=0 moved name before way back notches
  local window=("$wx" "$wy" 780 526)
  # Where the pointer waits away from the window: right of it, or left of it on a narrow screen.
  local screen_w
  screen_w=$(xwininfo -root | awk '/Width:/ { print $NF }')
  prefs_look_away=($((wx + 780 + 40 < screen_w ? wx + 780 + 20 : wx / 2)) $((wy + 300)))
  ((prefs_look_away[0] >= wx + 780 || prefs_look_away[0] < wx)) ||
    fail "$a: the screen has no room beside the window for the pointer"
  shot_now=look-$a-focus
  for spot in "${prefs_look_spots[@]}"; do
    IFS=: read -r tab x y what <<<"$spot"
    name=look-$a-$what
    if ((tab != row)); then
      row=$tab
      scrolled=0
      xdotool mousemove $((wx + 64)) $((wy + 69 + 36 * tab)) click 1
      screen_changes "$shot_now" "$name-tab" "${window[@]}" ||
        fail "$name: the sidebar row shows nothing new"
      shot_now=$name-tab
    fi
    # Below the fold: the wheel over the page's right margin brings it up.
    notches=0
    while ((y - scrolled > prefs_look_pane_y + prefs_look_pane_h - 30)); do
      notches=$((notches + 1))
      xdotool mousemove $((wx + 740)) $((wy + 300))
      prefs_look_notch "$name-bring-$notches" 5
      ((moved > 0)) || { fail "$name: the page does not scroll to it"; continue 2; }
      scrolled=$((scrolled + moved))
    done
    # The page as it stands, the picture a notch back returns to.
    prefs_look_park "$name-parked"
    before=$shot_now
    # One notch away (down from the top, up elsewhere) and one back, over the control.
    xdotool mousemove $((wx + x)) $((wy + y - scrolled))
    prefs_look_settle "$name-over"
    way=5 back=4
    if ((scrolled > 0)); then way=4 back=5; fi
    prefs_look_notch "$name-wheel" "$way"
    if ((way == 5 ? moved <= 0 : moved >= 0)); then
      fail "$name: the wheel did not scroll the page (its content moved $moved)"
      continue
    fi
    xdotool click "$back"
    # Scrolled back the page is as it was; its picture is taken as the first one was.
    back_again() {
      prefs_look_park "$name-back" &&
        ! differs "$before" "$name-back" $((wx + prefs_look_pane_x)) $((wy + prefs_look_pane_y)) \
          "$prefs_look_pane_w" "$prefs_look_pane_h"
    }
    poll 15 back_again || fail "$name: a notch back does not bring the page back as it was"
  done
  # About, the last tab, is shorter than the window and has no slider or pop-up.
  xdotool mousemove $((wx + 64)) $((wy + 69 + 36 * 6)) click 1
  screen_changes "$shot_now" "look-$a-about" "${window[@]}" || fail "$a: the About row shows nothing new"

  flag quit
  program_ended "$a"
  prefs_look_settings "$settings" >"$shots/look-$a-settings-after.txt"
  diff "$shots/look-$a-settings-before.txt" "$shots/look-$a-settings-after.txt" >"$shots/look-$a-settings.diff" ||
    fail "$a: the wheel changed the settings: $(tr '\n' ' ' <"$shots/look-$a-settings.diff")"
}

check_prefs_look() {
  display_start --wm || return
  prefs_look_pass light
  program_kill
  prefs_look_pass dark
  program_kill
  display_stop
}
