# Sheets and alerts as a person answers them (bare Xvfb), once light and once dark.
#
# The first launch without the Accessibility permission shows the Accessibility sheet, its Request
# Access button drawn as the default; Return presses it (the journal shows the prompt) and the
# sheet stays until the permission is granted. Then, in the Advanced tab, Restore All... shows its
# question as a sheet on the window, Confirm drawn as the default: Cancel takes it away and keeps
# the settings (Haptic feedback unticked). The shortcut recorder's alert for a shortcut of the main
# menu waits for its answer, Return (its OK), and the recorder records again. Return on Restore
# All's sheet confirms: the program ends and a new one starts in its place on emptied settings (a
# first launch again), which then quits.

alerts_pass() {
  local a=$1 name=alerts-$1
  local flags=$work/$name/flags
  program_start "$name" "[{\"appearance\": \"$a\"}, {\"trusted\": false}, {\"launch\": {}},
 {\"waitForFile\": \"$flags/sheet-return\"}, {\"journal\": {\"clear\": true}}, {\"trusted\": true},
 {\"waitForFile\": \"$flags/cancelled\"}, {\"journal\": {\"clear\": true}},
 {\"waitForFile\": \"$flags/quit\"}, {\"quit\": {}}]"
  local log=$shots/$name-log.txt first=$zoral
  window_up() { [[ -n $(window_origin) ]]; }
  poll 30 window_up || { fail "$a: no window"; return; }
  read -r wx wy < <(window_origin)
  # The Accessibility sheet, its default button in the accent colour.
  sheet_up() { shot "$a-alerts-01-accessibility-sheet" &&
    is_accent "$a-alerts-01-accessibility-sheet" $((wx + 300)) $((wy + 157)); }
  poll 30 sheet_up || fail "$a: the Accessibility sheet shows no default button"
  accent "$a-alerts-01-accessibility-sheet" "Request Access" $((wx + 300)) $((wy + 157))
  # Return, once a click on the sheet's text has given the window the keys.
  xdotool mousemove $((wx + 300)) $((wy + 100)) click 1
  poll 10 focused || fail "$a: the window does not take the keys"
  xdotool key Return
  flag sheet-return
  poll 15 grep -q "prompted for the Accessibility permission" "$log" ||
    fail "$a: Return on the Accessibility sheet requested nothing"
  screen_changes "$a-alerts-01-accessibility-sheet" "$a-alerts-02-access-granted" $((wx + 180)) $((wy + 60)) 400 30 ||
    fail "$a: the Accessibility sheet stays up after access was granted"

  # The Welcome popover goes with its Close button; Haptic feedback is unticked.
  local pw ph px py
  poll 15 welcome_popover >/dev/null || { fail "$a: no Welcome popover"; return; }
  read -r pw ph px py < <(welcome_popover)
  xdotool mousemove $((px + 55)) $((py + ph - 28)) click 1
  poll 15 eval '! welcome_popover >/dev/null' || fail "$a: the Welcome popover stays up"
  xdotool mousemove $((wx + 190)) $((wy + 178)) click 1
  local settings
  settings=$(settings_file)
  haptic_off() { tr -d '\n\t' 2>/dev/null <"$settings" | grep -q '<key>hapticFeedback</key><false/>'; }
  poll 15 haptic_off || fail "$a: Haptic feedback was not saved unticked"

  # The Advanced tab, scrolled to its end (the wheel over the labels, not the slider).
  xdotool mousemove $((wx + 64)) $((wy + 69 + 36 * 5)) click 1
  xdotool mousemove $((wx + 175)) $((wy + 300)) click --repeat 15 5
  restore_sheet() {
    shot "$2" && differs "$1" "$2" $((wx + 200)) $((wy + 60)) 380 120
  }
  shot "$a-alerts-03-advanced"
  xdotool mousemove $((wx + 385)) $((wy + 481)) click 1
  poll 15 restore_sheet "$a-alerts-03-advanced" "$a-alerts-04-restore-sheet" ||
    { fail "$a: Restore All shows no sheet"; return; }
  settled "$a-alerts-04-restore-sheet"
  contrast "$a-alerts-04-restore-sheet" "the question" $((wx + 270)) $((wy + 68)) 300 40
  accent "$a-alerts-04-restore-sheet" "Confirm" $((wx + 503)) $((wy + 152))
  xdotool mousemove $((wx + 440)) $((wy + 159)) click 1
  screen_returns "$a-alerts-03-advanced" "$a-alerts-05-cancelled" $((wx + 200)) $((wy + 60)) 380 120 ||
    fail "$a: Cancel leaves the sheet up"
  # The shortcut recorder's alert: ⌘, is the Preferences item's; the recorder waits for the answer
  # and records again after it.
  xdotool mousemove $((wx + 395)) $((wy + 392)) click 1
  xdotool key super+comma
  recorder_alert() { shot "$a-alerts-06-recorder-alert" &&
    is_accent "$a-alerts-06-recorder-alert" $((wx + 485)) $((wy + 152)); }
  poll 15 recorder_alert || fail "$a: the recorder's alert does not show its default button"
  accent "$a-alerts-06-recorder-alert" "OK" $((wx + 485)) $((wy + 152))
  poll 10 focused || fail "$a: the window does not take the keys"
  xdotool key Return
  screen_returns "$a-alerts-05-cancelled" "$a-alerts-07-recording-again" $((wx + 200)) $((wy + 60)) 380 120 ||
    fail "$a: Return leaves the recorder's alert up"
  xdotool key Escape
  flag cancelled
  poll 15 grep -q "the user answered alert 1 with 1001" "$log" || fail "$a: Cancel gave no answer"
  grep -q "the user answered alert 2 with 1000" "$log" || fail "$a: Return gave the recorder's alert no answer"
  haptic_off || fail "$a: Cancel changed the settings"
  holder_is "$first" || fail "$a: Cancel ended the program"

  # Return confirms: the settings go, and a new program starts.
  xdotool mousemove $((wx + 385)) $((wy + 481)) click 1
  poll 15 restore_sheet "$a-alerts-03-advanced" "$a-alerts-08-restore-again" ||
    { fail "$a: Restore All shows no sheet the second time"; return; }
  poll 10 focused || fail "$a: the window does not take the keys"
  xdotool key Return
  program_ended "$a: the program that confirmed"
  poll 30 eval '[[ -n $(holder) ]] && ! holder_is "$first" && kill -0 "$(holder)" 2>/dev/null' ||
    { fail "$a: no new program started after Confirm"; return; }
  local second
  second=$(holder)
  # Its start is timed and, when it shows nothing, what it is doing is said: a slow machine and a
  # program that hangs on its way up look alike from outside.
  local began=$SECONDS
  poll 60 window_up ||
    fail "$a: the new program shows no window; $(process_state "$second" "$log" "$zoral_home/err")"
  echo "desktop-check: $a: the new program's window showed $((SECONDS - began)) s after its start"
  poll 15 welcome_popover >/dev/null || fail "$a: the new program shows no Welcome popover"
  settled "$a-alerts-09-relaunched"
  [[ $(grep -c "^Zoral: Build 0 -> 100" "$log") == 2 ]] ||
    fail "$a: the new program's start is no first launch"
  haptic_off && fail "$a: Haptic feedback is still unticked after Confirm"
  flag quit
  process_ended "$second" || fail "$a: the new program does not quit"
  if [[ -s $zoral_home/err ]]; then fail "$a: the new program's standard error: $(cat "$zoral_home/err")"; fi
  grep -q "^Zoral: Exiting" <(tail -n 5 "$log") || fail "$a: the new program did not quit as it quits"
}

# is_accent NAME X Y: whether the pixel is the accent colour of a default button (blue well over
# red and green).
is_accent() {
  local colour
  colour=$("$pixels" colour "$shots/$1.png" "$2" "$3")
  local r=$((16#${colour:1:2})) g=$((16#${colour:3:2})) b=$((16#${colour:5:2}))
  ((b > r + 80 && b > g + 30))
}
# accent NAME WHAT X Y: the same, reported and checked.
accent() {
  echo "default button $2: $("$pixels" colour "$shots/$1.png" "$3" "$4"), $1"
  is_accent "$1" "$3" "$4" || fail "$1: $2 is not drawn as the default"
}
# focused: whether the program's window has the X server's input focus (the keys go to it).
focused() {
  local id
  id=$(xwininfo -root -tree | awk '/"Zoral": \("zoral"/ { print $1; exit }')
  [[ -n $id && $(xdotool getwindowfocus 2>/dev/null) == $((id)) ]]
}

check_alerts() {
  display_start || return
  alerts_pass light
  program_kill
  alerts_pass dark
  program_kill
  display_stop
}
