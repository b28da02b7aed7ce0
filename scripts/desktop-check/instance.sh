# One program per home, and what the system keeps from one run to the next, as a person meets
# them (bare Xvfb), once light and once dark.
#
# The first launch: the Welcome popover is closed and "Launch at login" ticked; the program quits.
# Started again in the same home it shows no window (no first launch), and the simulated system
# still has its login item. A second start while it runs says so in one line and ends with 0 at
# once, writing nothing; the running program shows its window, where "Launch at login" is still
# ticked. Killed outright, it keeps no later start from running.

instance_pass() {
  local a=$1 name=instance-$1
  local flags=$work/$name/flags
  program_start "$name" "[{\"appearance\": \"$a\"}, {\"launch\": {}},
 {\"waitForFile\": \"$flags/quit\"}, {\"quit\": {}}]"
  window_up() { [[ -n $(window_origin) ]]; }
  poll 30 window_up || { fail "$a: no window; $(program_state)"; return; }
  read -r wx wy < <(window_origin)
  # The Welcome popover goes with its Close button, the leftmost.
  local pw ph px py
  poll 15 welcome_popover >/dev/null || { fail "$a: no Welcome popover"; return; }
  read -r pw ph px py < <(welcome_popover)
  xdotool mousemove $((px + 55)) $((py + ph - 28)) click 1
  poll 15 eval '! welcome_popover >/dev/null' || fail "$a: the Welcome popover stays up"
  shot "$a-instance-01-general"
  xdotool mousemove $((wx + 190)) $((wy + 148)) click 1
  screen_changes "$a-instance-01-general" "$a-instance-02-login-ticked" $((wx + 180)) $((wy + 138)) 20 20 ||
    fail "$a: the Launch at login checkbox does not tick"
  flag quit
  program_ended "$a: the first run"

  # Started again: no first launch, no window.
  program_restart "[{\"appearance\": \"$a\"}, {\"launch\": {}}, {\"waitForFile\": \"$flags/quit-again\"}, {\"quit\": {}}]"
  local running=$zoral
  poll 30 holder_is "$running" || { fail "$a: the program did not start again"; return; }
  shot "$a-instance-03-started-again"
  [[ -z $(window_origin) ]] || fail "$a: a start that is no first launch shows a window"
  local settings before
  settings=$(settings_file)
  # What the running program saves behind its changes is saved before the second start.
  settings_saved() {
    local now
    now=$(stat -c '%Y %s' "$settings" 2>/dev/null)
    [[ -n $now && $now == "${1:-}" ]] && return 0
    sleep 1.5
    [[ -n $now && $(stat -c '%Y %s' "$settings" 2>/dev/null) == "$now" ]]
  }
  poll 15 settings_saved || fail "$a: the settings file does not settle"
  before=$(stat -c '%Y %s' "$settings"; md5sum <"$settings")

  # A second start beside it.
  local began=$SECONDS status=0
  env XDG_DATA_HOME="$zoral_home" XDG_RUNTIME_DIR="$zoral_home/runtime" QT_QPA_PLATFORM=xcb \
    timeout 20 "$program" >"$work/$name/second.out" 2>"$work/$name/second.err" || status=$?
  echo "desktop-check: $a: the second start took $((SECONDS - began)) s"
  ((status == 0)) || fail "$a: the second start ended with $status: $(cat "$work/$name/second.err")"
  [[ $(cat "$work/$name/second.out") == "Zoral is already running: showing its window." ]] ||
    fail "$a: the second start said: $(cat "$work/$name/second.out")"
  [[ ! -s $work/$name/second.err ]] || fail "$a: the second start wrote: $(cat "$work/$name/second.err")"
  [[ $(stat -c '%Y %s' "$settings"; md5sum <"$settings") == "$before" ]] ||
    fail "$a: the settings file changed with the second start"
  holder_is "$running" || fail "$a: the lock changed hands"
  # The running program shows its window, "Launch at login" still ticked.
  poll 30 window_up || { fail "$a: the second start did not show the running program's window"; return; }
  read -r wx wy < <(window_origin)
  screen_changes "$a-instance-03-started-again" "$a-instance-04-reopened" ||
    fail "$a: the reopened window is not painted"
  settled "$a-instance-04-reopened"
  differs "$a-instance-02-login-ticked" "$a-instance-04-reopened" $((wx + 180)) $((wy + 138)) 20 20 &&
    fail "$a: Launch at login is no longer ticked after a restart"
  contrast "$a-instance-04-reopened" "the Launch at login checkbox's title" $((wx + 200)) $((wy + 138)) 110 20

  # Killed outright: the next start runs all the same.
  kill -KILL "$running"
  # The shell's own word on the killed job is no news.
  exec 3>&2 2>/dev/null
  wait "$running" || true
  exec 2>&3 3>&-
  zoral=
  program_restart "[{\"appearance\": \"$a\"}, {\"launch\": {}}, {\"waitForFile\": \"$flags/quit-last\"}, {\"quit\": {}}]"
  poll 30 holder_is "$zoral" || fail "$a: a start after a killed program does not run"
  flag quit-last
  program_ended "$a: the start after a killed program"
  grep -q '"serviceStatus": "enabled"' "$zoral_home/zoral/home/Library/LoginItems.json" ||
    fail "$a: the simulated system keeps no login item"
}

check_instance() {
  display_start || return
  instance_pass light
  program_kill
  instance_pass dark
  program_kill
  display_stop
}
