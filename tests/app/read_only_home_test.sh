#!/usr/bin/env bash
# The program on a home whose file system is read-only and that holds its preferences from an
# earlier run: it starts, plays the tour as it does on a home it can write, says once that it cannot
# save, and leaves the home as it was; without the folder of its lock, it says why it runs without
# the lock. The home is made read-only for real, by a read-only bind
# mount in a mount namespace of the test's own (permissions would not hold for the super-user, who
# runs the tests); where no namespace can be made the test is skipped.
#
#   read_only_home_test.sh PROGRAM REPOSITORY
set -uo pipefail
program=$(realpath "$1")
root=$(realpath "$2")
skipped=77

# A mount namespace as the super-user, or as a user mapped to root in a user namespace of its own.
namespace=()
for candidate in "unshare -m" "unshare -rm"; do
  if $candidate true 2>/dev/null; then
    read -ra namespace <<<"$candidate"
    break
  fi
done
if ((${#namespace[@]} == 0)); then
  echo "no mount namespace can be made here: skipped"
  exit $skipped
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/tmp"
mkdir -m 700 "$work/runtime"
home=$work/data/zoral/home

# The tour on the virtual clock.
tour=(env -u HOME XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp"
  TZ=UTC QT_QPA_PLATFORM=offscreen "$program" "$root/tests/fixtures/worlds/default.json"
  --script "$root/tests/fixtures/scripts/program-tour.json" --virtual-clock)
snapshot() { (cd "$home" && find . -printf '%p %s %T@\n' | sort); }

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

"${tour[@]}" >"$work/writable" 2>&1 || fail "the first run on a writable home: $(tail -3 "$work/writable")"
[[ -f $home/Library/Preferences/io.zoral.Zoral.plist ]] || fail "the first run saved no preferences"
before=$(snapshot)

# The tour with the home's file system read-only; its output in the file given, the exit status in
# $status.
tour_read_only() {
  # shellcheck disable=SC2016
  "${namespace[@]}" bash -c '
    mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" "$1" || exit 90
    shift
    exec "$@"' - "$work/data" "${tour[@]}" >"$1" 2>&1
  status=$?
}

tour_read_only "$work/read-only"
((status == 90)) && fail "the read-only mount could not be made"
((status == 0)) || fail "exit status $status on a read-only home: $(tail -3 "$work/read-only")"
said=$(grep -c "Read-only file system" "$work/read-only")
((said == 1)) || fail "the read-only home was said $said times, not once:
$(grep "Read-only file system" "$work/read-only")"
grep -q "Zoral: Exiting" "$work/read-only" || fail "the tour did not end with the program's quit"
[[ $(snapshot) == "$before" ]] || fail "the read-only home changed"

# A home without the lock's folder, which cannot be made there: the line says why, rather than
# that the lock file is missing, and the program runs.
rm -r "$home/Library/Running"
before=$(snapshot)
tour_read_only "$work/no-lock"
((status == 0)) || fail "exit status $status without the lock's folder: $(tail -3 "$work/no-lock")"
grep -q "^zoral: runs without the home's lock.*Library/Running: Read-only file system" \
  "$work/no-lock" || fail "the lock's folder is not said: $(grep '^zoral:' "$work/no-lock")"
grep -q "No such file or directory" "$work/no-lock" &&
  fail "a missing file is said: $(grep "No such file" "$work/no-lock")"
[[ $(snapshot) == "$before" ]] || fail "the read-only home changed"

if ((failures > 0)); then
  echo "read-only home: $failures failed" >&2
  exit 1
fi
echo "read-only home: passed"
