# What the checks of scripts/desktop-check.sh share: an X server of their own (bare, or with a
# window manager, a compositor and a system tray), the program started on it in a fresh home, and
# a driver that looks at the screen through the server and counts what fails. Sourced, not run.
#
# Set by the driver before it sources this: root, build, program, pixels, shots, work.

failures=0
# fail TEXT: counts a failed check and says which.
fail() {
  echo "desktop-check: $*" >&2
  failures=$((failures + 1))
}

# poll SECONDS COMMAND...: runs the command until it succeeds, at most that long.
poll() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.1
  done
}

# --- The X server

xvfb=
desktop_helpers=()
# display_start [--wm] [--compositor] [--tray] [--size WxH]: a new X server (and DISPLAY naming
# it), with Debian's openbox, xcompmgr and trayer when asked for; the ones that are not installed
# are said and left out.
display_start() {
  local size=1440x900 wm= compositor= tray=
  while (($#)); do
    case $1 in
      --wm) wm=1 ;;
      --compositor) compositor=1 ;;
      --tray) tray=1 ;;
      --size) size=$2 && shift ;;
      *) echo "display_start: unknown option $1" >&2 && return 2 ;;
    esac
    shift
  done
  display_stop
  rm -f "$work/display"
  # -noreset: a server resets when its last client leaves and refuses a client that connects
  # meanwhile, as a relaunched program does the moment the one before it has gone.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset +extension Composite \
    3>"$work/display" 2>>"$work/xvfb.log" &
  xvfb=$!
  poll 20 test -s "$work/display" || { fail "the X server does not start"; return 1; }
  export DISPLAY=:$(cat "$work/display")
  if [[ -n $wm ]]; then desktop_helper openbox --sm-disable; fi
  if [[ -n $compositor ]]; then desktop_helper xcompmgr -n; fi
  if [[ -n $tray ]]; then
    desktop_helper trayer --edge top --align right --widthtype request --height 24 \
      --transparent false --SetDockType true
  fi
}

# desktop_helper COMMAND...: starts a program of the desktop session in the background.
desktop_helper() {
  if ! command -v "$1" >/dev/null; then
    echo "desktop-check: $1 is not installed; left out" >&2
    return 0
  fi
  "$@" >>"$work/$1.log" 2>&1 &
  desktop_helpers+=($!)
  # A window manager and a compositor select their events before the program maps windows. On a
  # loaded machine their start has taken over 10 s.
  case $1 in
    openbox) poll 30 wm_running || fail "$1 does not start" ;;
    xcompmgr) poll 30 compositor_running || fail "$1 does not start" ;;
  esac
}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# Whether the screen's compositing-manager selection has an owner.
compositor_running() { "$pixels" compositor >/dev/null 2>&1; }

display_stop() {
  local pid
  for pid in "${desktop_helpers[@]}"; do kill "$pid" 2>/dev/null || true; done
  desktop_helpers=()
  if [[ -n $xvfb ]]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    xvfb=
  fi
}

# --- The program

zoral=
zoral_home=
# program_start NAME SCRIPT_JSON [ENV=VALUE...]: starts the program on the current display on the
# machine's clock, in a fresh home $work/NAME (its flags in $work/NAME/flags, for the script's
# waitForFile steps), with the script given as text. Its log goes to $shots/NAME-log.txt.
program_start() {
  local name=$1 script=$2
  shift 2
  zoral_home=$work/$name
  rm -rf "$zoral_home"
  mkdir -p "$zoral_home/flags" "$zoral_home/runtime"
  chmod 700 "$zoral_home/runtime"
  printf '%s\n' "$script" >"$zoral_home/script.json"
  env XDG_DATA_HOME="$zoral_home" XDG_RUNTIME_DIR="$zoral_home/runtime" QT_QPA_PLATFORM=xcb "$@" \
    "$program" --script "$zoral_home/script.json" >"$shots/$name-log.txt" 2>"$zoral_home/err" &
  zoral=$!
}

# flag NAME: tells the running program's script that the driver's part NAME is done.
flag() { touch "$zoral_home/flags/$1"; }

# program_ended WHAT [SECONDS]: waits (30 s, or that long) for the program to end by itself;
# checks its exit status and that it wrote nothing on standard error.
program_ended() {
  local what=$1 status=0
  if ! poll "${2:-30}" eval '! kill -0 "$zoral" 2>/dev/null'; then
    # Ended here, so that the checks go on.
    fail "$what: the program does not quit"
    program_kill
    return
  fi
  wait "$zoral" || status=$?
  ((status == 0)) || fail "$what: the program ended with $status: $(cat "$zoral_home/err")"
  zoral=
  if [[ -s $zoral_home/err ]]; then fail "$what: standard error: $(cat "$zoral_home/err")"; fi
}

program_kill() {
  if [[ -n $zoral ]]; then
    kill "$zoral" 2>/dev/null || true
    wait "$zoral" 2>/dev/null || true
    zoral=
  fi
}

# settings_file: the program's settings file in the current home.
settings_file() { echo "$zoral_home/zoral/home/Library/Preferences/io.zoral.Zoral.plist"; }

# --- The screen

# shot NAME: a picture of the whole screen, taken without holding the server still (a tool that
# holds it while it reads holds the program under check with it, as long as a busy machine lets the
# tool read).
shot() { "$pixels" shot "$shots/$1.png"; }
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
# contrast NAME WHAT X Y W H: the text's contrast in the rectangle, reported and checked (at least
# 4.5:1, or $minimum when set: 3 for the parts of a control that are not text).
contrast() {
  local name=$1 what=$2 ratio background text
  shift 2
  read -r ratio background text < <("$pixels" contrast "$shots/$name.png" "$@")
  echo "contrast $ratio:1 ($text on $background): $what, $name"
  awk -v r="$ratio" -v m="${minimum:-4.5}" 'BEGIN { exit !(r >= m) }' ||
    fail "$name: $what stands at $ratio:1"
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

# --- The preferences window (prefs_keys, prefs_layout)

# prefs_start NAME APPEARANCE: the program with the permission granted and its onboarding done
# before, so that no sheet or popover stands in front; the preferences window is opened from the
# status item's menu. The window's id goes to $prefs_id and its corner to $wx $wy. The program
# quits at the flag "quit".
prefs_start() {
  local name=$1 appearance=$2
  program_start "$name" "[{\"appearance\": \"$appearance\"}, {\"trusted\": true},
 {\"meanwhile\": {\"defaults\": {\"key\": \"buildNumberOnboard\", \"value\": 100000}}}, {\"advance\": 0.1},
 {\"launch\": {}}, {\"clickStatusItem\": {\"item\": 0}}, {\"chooseMenuItem\": [\"Preferences…\"]},
 {\"waitForFile\": \"$work/$name/flags/quit\"}, {\"quit\": {}}]"
  window_up() { [[ -n $(window_origin) ]]; }
  poll 30 window_up || { fail "$name: no preferences window; $(program_state)"; return 1; }
  prefs_id=$(xwininfo -root -tree | awk '/"Zoral": \("zoral"/ { print $1; exit }')
  read -r wx wy < <(window_origin)
}

# prefs_geometry: "X Y W H" of the preferences window as the X server has it.
prefs_geometry() {
  xwininfo -id "$prefs_id" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'
}

# work_area: "X Y W H" of the screen's work area as the window manager publishes it.
work_area() { xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g' | awk '{ print $1, $2, $3, $4 }'; }

# changed_box A B: "X Y W H" of the pixels that differ between the screenshots ("0 0 0 0" when none).
changed_box() { "$pixels" changed "$shots/$1.png" "$shots/$2.png" | cut -d' ' -f2-; }
# settled NAME: takes screenshots as NAME until two in a row are alike (what a click started is
# drawn).
settled() {
  settling=$1
  shot "$settling"
  same_again() {
    cp "$shots/$settling.png" "$shots/$settling-before.png" && shot "$settling" &&
      ! differs "$settling-before" "$settling"
  }
  poll 10 same_again
  rm -f "$shots/$settling-before.png"
}

# --- One program per home, and a program that starts itself again (instance.sh, alerts.sh)

# program_restart SCRIPT_JSON [ENV=VALUE...]: starts the program again in the home of the last
# program_start, keeping what the earlier runs left there, with a script of its own; its log goes
# on in the same file.
program_restart() {
  local script=$1 count=1
  shift
  while [[ -e $zoral_home/script-$count.json ]]; do count=$((count + 1)); done
  printf '%s\n' "$script" >"$zoral_home/script-$count.json"
  env XDG_DATA_HOME="$zoral_home" XDG_RUNTIME_DIR="$zoral_home/runtime" QT_QPA_PLATFORM=xcb "$@" \
    "$program" --script "$zoral_home/script-$count.json" \
    >>"$shots/$(basename "$zoral_home")-log.txt" 2>"$zoral_home/err" &
  zoral=$!
}
# holder: the process id of the program that holds the home's lock (the one that runs there).
holder() { cat "$zoral_home/zoral/home/Library/Running/io.zoral.Zoral.lock" 2>/dev/null; }
# holder_is PID: whether that process holds the home's lock.
holder_is() { [[ $(holder) == "$1" ]]; }
# process_ended PID: waits (30 s) for a process that is not the driver's child to end; ends it
# when it does not.
process_ended() {
  ended_process=$1
  poll 30 eval '! kill -0 "$ended_process" 2>/dev/null' && return 0
  kill "$ended_process" 2>/dev/null
  return 1
}
# process_state PID LOG ERR: one line on a process that is not the driver's child: its state and
# what it is waiting in, the last lines of its log and its standard error.
process_state() {
  local state
  state=$(ps -o stat=,etime=,wchan:32= -p "$1" 2>/dev/null | tr -s ' ') || state="ended"
  echo "process $1: ${state:-ended}; log ends: $(tail -n 3 "$2" | tr '\n' '|'); standard error: $(cat "$3")"
}
# program_state: the same on the program started last.
program_state() {
  process_state "$zoral" "$shots/$(basename "$zoral_home")-log.txt" "$zoral_home/err"
}
# welcome_popover: as popover, but never the system tray's icon of the program (a window of the
# same name, and viewable too, when there is a tray).
welcome_popover() {
  local id
  for id in $(xwininfo -root -tree | awk '/"zoral": \("zoral"/ && !/ 1x1\+/ { print $1 }'); do
    xwininfo -id "$id" | awk '/Map State: IsViewable/ { m = 1 }
      /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
      /Width:/ { w = $NF } /Height:/ { h = $NF }
      END { if (!m || w < 64 || h < 64) exit 1; print w, h, x, y }' &&
      return 0
  done
  return 1
}

# --- Where the program's controls stand (alerts.sh)

# view_place FILE TEXT: "X Y" of the middle of the control or text TEXT, in points from the
# window's corner, as the program's report of its views (written to the file ZORAL_VIEW_REPORT
# names: see src/ui/widgets/view_report.h) has it now; status 1 when no such control lies in the
# window's sight.
view_place() {
  awk -v text="\"$2\"" '/^window / { w = $2; h = $3 }
    /^(item|row) / && substr($0, index($0, "\"")) == text {
      x = int($2 + $4 / 2); y = int($3 + $5 / 2)
      if (x > 0 && y > 0 && x < w && y < h) { print x, y; found = 1; exit }
    }
    END { exit !found }' "$1" 2>/dev/null
}
# view_settled FILE TEXT: waits (15 s) until the control stands in sight and stays where it is
# for a moment (a scroll or a layout is done); "X Y" as view_place.
view_settled() {
  local place again
  settled_place() {
    place=$(view_place "$1" "$2") || return 1
    sleep 0.3
    again=$(view_place "$1" "$2") && [[ $again == "$place" ]]
  }
  poll 15 settled_place "$1" "$2" && echo "$place"
}
