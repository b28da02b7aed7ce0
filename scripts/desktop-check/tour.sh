# The first launch, as a person meets it (bare Xvfb: no tray, no window manager), once light and
# once dark.
#
# The first launch without the Accessibility permission shows the Accessibility sheet; the person
# clicks Request Access and grants the permission (the script's step waits for the driver's word),
# and the sheet closes by itself; the Welcome popover follows and is stepped through to its end; a
# checkbox is ticked (Haptic feedback); each sidebar row is clicked and shows its tab, ending on
# Apps; a gesture on a window's title bar shows its preview, which goes when the resting fingers
# cancel it (once more when the first was cut short by the event tap's time-out: see below); the
# program quits. Then the settings file holds prefsLastTab 3 and hapticFeedback
# false. Texts' contrast is measured from the screenshots' pixels (at least 4.5:1).

tour_pass() {
  local a=$1
  local gesture='{"hardware": [{"pointer": [520, 90]},
   {"scroll": {"moves": [{"travel": [-400, 0], "events": 120, "holdAfter": 3}]}}]}'
  program_start "$a" "[{\"appearance\": \"$a\"}, {\"trusted\": false}, {\"launch\": {}},
 {\"waitForFile\": \"$work/$a/flags/granted\"}, {\"trusted\": true},
 {\"waitForFile\": \"$work/$a/flags/gesture\"}, $gesture,
 {\"waitForFile\": \"$work/$a/flags/gesture-again\"}, $gesture,
 {\"waitForFile\": \"$work/$a/flags/quit\"}, {\"quit\": {}}]"
  window_up() { [[ -n $(window_origin) ]]; }
  poll 30 window_up || { fail "$a: no window"; return; }
  read -r wx wy < <(window_origin)
  # The Accessibility sheet, painted over the General tab.
  sheet_up() { shot "$a-01-accessibility-sheet" &&
    [[ $("$pixels" colour "$shots/$a-01-accessibility-sheet.png" $((wx + 200)) $((wy + 60))) != "#000000" ]]; }
  poll 30 sheet_up || fail "$a: the Accessibility sheet is not painted"
  contrast "$a-01-accessibility-sheet" "the sheet's text" $((wx + 185)) $((wy + 95)) 400 70
  xdotool mousemove $((wx + 300)) $((wy + 157)) click 1
  flag granted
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
  # A gesture's preview comes and goes. The system disables an event tap whose program keeps it
  # waiting a second, and the gesture is cancelled: on a machine so busy that the program was not
  # given its second, the log says so and the gesture is made once more; a second time-out is the
  # program's. Otherwise the script's second gesture is let go unwatched.
  shot "$a-07-before-gesture"
  local said
  if ! tour_gesture "$a" gesture; then
    if grep -q "interrupted by tapDisabledByTimeout" "$shots/$a-log.txt"; then
      echo "desktop-check: $a: $said, the event tap having timed out: the gesture once more"
      screen_returns "$a-07-before-gesture" "$a-09-gesture-ended" 0 25 720 804 ||
        fail "$a: the cancelled gesture's preview stays"
      tour_gesture "$a" gesture-again || fail "$a: $said (the gesture made twice)"
    else
      fail "$a: $said"
    fi
  else
    flag gesture-again
  fi
  flag quit
  program_ended "$a"
  local settings=$shots/$a-settings.plist
  cp "$(settings_file)" "$settings"
  tr -d '\n\t' <"$settings" | grep -Eq '<key>prefsLastTab</key><(integer|string)>3</' ||
    fail "$a: prefsLastTab is not 3 in the settings file"
  tr -d '\n\t' <"$settings" | grep -q '<key>hapticFeedback</key><false/>' ||
    fail "$a: hapticFeedback is not false in the settings file"
}

# tour_gesture A FLAG: flags the script's gesture and waits for its preview to come and go, as
# against the picture before it; what went wrong in said.
tour_gesture() {
  local a=$1 flagged=$2
  flag "$flagged"
  screen_changes "$a-07-before-gesture" "$a-08-$flagged-preview" 0 25 720 804 ||
    { said="the gesture shows no preview"; return 1; }
  screen_returns "$a-07-before-gesture" "$a-09-$flagged-ended" 0 25 720 804 ||
    { said="the gesture's preview stays after the gesture"; return 1; }
}

check_tour() {
  display_start || return
  tour_pass light
  program_kill
  tour_pass dark
  program_kill
  display_stop
}
