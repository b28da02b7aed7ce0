#!/usr/bin/env bash
# The program on homes where someone put links and other files in the place of its own: nothing
# outside the home changes, and each fault is said.
#   - the login items' file a link to a device node or a named pipe (of the test's own, in a
#     scratch folder outside the home), with a script step that changes the login items: the node
#     stays as it was, and one line says why nothing was saved (or that the file was moved aside);
#   - the lock file a link to a file outside the home: that file keeps its text, and the program
#     says it runs without the lock;
#   - the request pipe replaced by a file while the program runs: a second start says the running
#     one cannot be asked, ends with 1, and writes nothing into the file; the first one ends on
#     SIGTERM.
#
#   hostile_home_test.sh PROGRAM REPOSITORY
set -uo pipefail
program=$(realpath "$1")
root=$(realpath "$2")

work=$(mktemp -d)
first=
cleanup() {
  [[ -n $first ]] && kill -KILL "$first" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/tmp"
mkdir -m 700 "$work/runtime"

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# A home of its own for each case: $home, and a scratch folder outside it: $outside.
fresh() {
  rm -rf "$work/data" "$work/outside"
  mkdir -p "$work/data/zoral/home/Library/Running" "$work/outside"
  home=$work/data/zoral/home
  outside=$work/outside
}
# The program in the test's home: a command, not a function, so that one started in the
# background is the program itself ($! its pid), not a shell that a signal ends without it.
zoral=(env -u HOME XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp"
  TZ=UTC QT_QPA_PLATFORM=offscreen "$program")
# What a node is, as far as a write could change it: its inode, type, mode, device and contents.
node_state() {
  stat -c '%i %F %a %t:%T %s' "$1"
  [[ -f $1 ]] && cat "$1"
}

# A world that gives its own login items, so that the kept file is not read and the first save
# meets the link, and the default world, which reads it.
own_items=$work/own-items.json
sed '$ s/}$/, "loginItems": {"sessionItems": []}}/' "$root/tests/fixtures/worlds/default.json" \
  >"$own_items"
script=$work/login-items.json
cat >"$script" <<'SCRIPT'
[{"loginItems": {"sessionItems": [{"url": "file:///Applications/Editor.app/"}]}}]
SCRIPT

for kind in device pipe; do
  for world in "$own_items" "$root/tests/fixtures/worlds/default.json"; do
    fresh
    node=$outside/node
    if [[ $kind == device ]]; then
      if ! mknod "$node" c 1 3 2>/dev/null; then
        echo "a device node cannot be made by this user: its case is skipped"
        continue
      fi
    else
      mkfifo "$node"
    fi
    ln -s "$node" "$home/Library/LoginItems.json"
    before=$(node_state "$node")
    "${zoral[@]}" "$world" --script "$script" --virtual-clock >"$work/out" 2>"$work/err"
    status=$?
    what="a link to a $kind, $(basename "$world")"
    ((status == 0)) || fail "$what: exit status $status: $(tail -3 "$work/err")"
    [[ $(node_state "$node") == "$before" ]] || fail "$what: the $kind changed"
    [[ $(ls "$outside") == node ]] || fail "$what: the scratch folder holds $(ls "$outside")"
    said=$(grep -c '^Login items: ' "$work/out")
    ((said == 1)) || fail "$what: $said lines of the login items, not one:
$(grep '^Login items: ' "$work/out")"
    if [[ $world == "$own_items" ]]; then
      grep -q "^Login items: not saved: .*a link leads it to $node, a" "$work/out" ||
        fail "$what: the refused save is not said: $(grep '^Login items: ' "$work/out")"
    else
      # Read at the start: the link is moved aside and the change saved in a file of the home.
      [[ -L $home/Library/LoginItems.json.corrupt ]] || fail "$what: the link was not moved aside"
      grep -q 'Editor.app' "$home/Library/LoginItems.json" || fail "$what: the change was not saved"
    fi
  done
done

# The lock file a link to a file outside the home.
fresh
echo "the user's notes" >"$outside/notes"
ln -s "$outside/notes" "$home/Library/Running/io.zoral.Zoral.lock"
"${zoral[@]}" "$root/tests/fixtures/worlds/default.json" --script "$script" --virtual-clock \
  >"$work/out" 2>"$work/err"
status=$?
((status == 0)) || fail "a linked lock: exit status $status: $(tail -3 "$work/err")"
[[ $(cat "$outside/notes") == "the user's notes" ]] || fail "a linked lock: the file it names changed"
grep -q "^zoral: runs without the home's lock: cannot lock .*io.zoral.Zoral.lock, a symbolic link" \
  "$work/err" || fail "a linked lock is not said: $(cat "$work/err")"

# The request pipe replaced by a file while the program runs on the machine's clock.
fresh
"${zoral[@]}" "$root/tests/fixtures/worlds/default.json" >"$work/first-out" 2>"$work/first-err" &
first=$!
pipe=$home/Library/Running/io.zoral.Zoral.reopen
# The program makes its pipe once it holds the lock; a generous bound for a loaded machine.
for ((tries = 0; tries < 600; tries++)); do
  [[ -p $pipe ]] && break
  kill -0 "$first" 2>/dev/null || break
  sleep 0.1
done
if [[ -p $pipe ]]; then
  rm "$pipe"
  echo "left" >"$pipe"
  "${zoral[@]}" "$root/tests/fixtures/worlds/default.json" >"$work/out" 2>"$work/err"
  status=$?
  ((status == 1)) || fail "a start beside a program it cannot ask ended with $status: $(cat "$work/out")"
  grep -q "does not answer: $pipe is a regular file, not a named pipe" "$work/err" ||
    fail "the start does not say why: $(cat "$work/err")"
  grep -q "already running" "$work/out" && fail "the start said the running program shows its window"
  [[ $(cat "$pipe") == left ]] || fail "the start wrote into the file in the pipe's place"
else
  fail "the first program made no pipe: $(tail -3 "$work/first-err")"
fi
kill -TERM "$first" 2>/dev/null
wait "$first"
status=$?
first=
((status == 128 + 15)) || fail "the first program did not end by SIGTERM: $status"

if ((failures > 0)); then
  echo "hostile home: $failures failed" >&2
  exit 1
fi
echo "hostile home: passed"
