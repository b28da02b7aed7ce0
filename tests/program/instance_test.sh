#!/usr/bin/env bash
# One program per home, as a person meets it on the machine's clock (its windows drawn offscreen):
# a second start while one runs says so in one line and ends with 0 at once, and the first runs on
# and quits as it should; a program killed outright keeps no start from running.
#
#   instance_test.sh PROGRAM
set -uo pipefail
program=$(realpath "$1")
work=$(mktemp -d)
started=()
trap 'for p in "${started[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/flags" "$work/tmp"
mkdir -m 700 "$work/runtime"
lock=$work/data/zoral/home/Library/Running/io.zoral.Zoral.lock

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# The program in the test's home.
home=(env XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp"
  QT_QPA_PLATFORM=offscreen TZ=UTC "$program")
# start NAME: the program in the background until the flag NAME is set, its output in
# $work/NAME.out and .err; its pid in $pid.
start() {
  printf '[{"waitForFile": "%s"}, {"quit": {}}]\n' "$work/flags/$1" >"$work/$1.json"
  "${home[@]}" --script "$work/$1.json" >"$work/$1.out" 2>"$work/$1.err" &
  pid=$!
  started+=("$pid")
}
# launched PID NAME: whether the program holds the home's lock and has launched.
launched() { [[ $(cat "$lock" 2>/dev/null) == "$1" ]] && grep -qx "CGEventTap: initialized" "$work/$2.out"; }
# awaits CONDITION...: runs it until it holds, at most 30 seconds.
awaits() {
  local end=$((SECONDS + 30))
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.1
  done
}
# ends PID NAME: sets the flag that quits the program and checks its end.
ends() {
  touch "$work/flags/$2"
  wait "$1"
  local status=$?
  ((status == 0)) || fail "$2 ended with $status: $(cat "$work/$2.err")"
  grep -qx "Zoral: Exiting..." "$work/$2.out" || fail "$2 did not quit as the program quits"
}

start first
first=$pid
awaits launched "$first" first || fail "the first program did not start: $(cat "$work/first.err")"

# A second start, without a script: it would run until it is ended.
began=$SECONDS
timeout 20 "${home[@]}" >"$work/second.out" 2>"$work/second.err"
status=$?
((status == 0)) || fail "the second start ended with $status"
[[ $(cat "$work/second.out") == "Zoral is already running: showing its window." ]] ||
  fail "the second start said: $(cat "$work/second.out")"
[[ ! -s $work/second.err ]] || fail "the second start wrote to standard error: $(cat "$work/second.err")"
echo "the second start took $((SECONDS - began)) s"
[[ $(cat "$lock") == "$first" ]] || fail "the lock changed hands: $(cat "$lock")"
kill -0 "$first" 2>/dev/null || fail "the first program ended with the second start"
ends "$first" first

# A program killed outright leaves its lock's file; the next start runs all the same.
start killed
killed=$pid
awaits launched "$killed" killed || fail "the program to kill did not start"
kill -KILL "$killed"
# The shell's own word on the killed job is no news.
exec 3>&2 2>/dev/null
wait "$killed"
exec 2>&3 3>&-
start next
awaits launched "$pid" next || fail "a start after a killed program did not run: $(cat "$work/next.out" "$work/next.err")"
ends "$pid" next

exit $((failures > 0))
