#!/usr/bin/env bash
# Checks that the unwinder finds the frame description of every function in the programs a build
# linked, so that an exception thrown through any of them reaches its handler instead of ending
# the process.
#
# The unwinder finds a function's description through the sorted table of .eh_frame_hdr: it takes
# the last entry that starts at or before the address, and gives up when that entry's range ends
# before it. An optimising g++ leaves an empty description for a function whose cold part is empty,
# at the address where the next function's cold part starts; a linker that keeps one entry per
# address and keeps the empty one hides the real one, and a throw through that cold part aborts.
#
#   scripts/check-unwind-tables.sh [BUILD_DIR]      (default: build/release)
set -euo pipefail
build_dir=${1:-build/release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# check FILE: prints each description that the table hides; fails when there is one.
check() {
  local file=$1 hdr frames
  hdr=$(readelf -SW "$file" | awk '$2 == ".eh_frame_hdr" { print $4 }')
  frames=$(readelf -SW "$file" | awk '$2 == ".eh_frame" { print $4 }')
  [[ -n $hdr && -n $frames ]] || return 0
  local table=$work/hdr.$$
  objcopy -O binary --only-section=.eh_frame_hdr "$file" "$table"
  # The table's words, signed; then every description in .eh_frame, by its offset, with its range.
  {
    od -An -v -td4 -w4 "$table" | awk '{ print "word", $1 }'
    readelf --debug-dump=frames "$file" 2>/dev/null | grep -E '^Contents of the | FDE ' |
      awk '/^Contents of the / { inside = ($4 == ".eh_frame") }
           inside && $4 == "FDE" { sub(/^pc=/, "", $6); split($6, pc, /\.\./); print "fde", $1, pc[1], pc[2] }'
  } | awk -v hdr="$hdr" -v frames="$frames" -v file="$file" '
    function hex(text,   i, value) {
      value = 0
      text = tolower(text)
      for (i = 1; i <= length(text); i++)
        value = value * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
      return value
    }
    $1 == "word" { words[n++] = $2; next }
    $1 == "fde" {
      at = hex(frames) + hex($2)
      start[at] = hex($3); range[at] = hex($4) - hex($3)
      starts[m++] = at
    }
    END {
      # Version 1; the pointer encodings both linkers write: pc-relative, a count of four bytes,
      # and the table relative to its own start.
      if (words[0] != 990059265) { printf "%s: an .eh_frame_hdr of unknown form\n", file; exit 1 }
      count = words[2]
      base = hex(hdr)
      for (i = 0; i < count; i++) {
        loc[i] = base + words[3 + 2 * i]
        entry[i] = base + words[4 + 2 * i]
      }
      broken = 0
      for (j = 0; j < m; j++) {
        at = starts[j]
        if (range[at] == 0) continue
        pc = start[at]
        # The last entry at or before pc.
        lo = 0; hi = count
        while (lo < hi) { mid = int((lo + hi) / 2); if (loc[mid] <= pc) lo = mid + 1; else hi = mid }
        found = lo - 1
        if (found < 0 || !(entry[found] in range) || pc >= loc[found] + range[entry[found]]) {
          printf "%s: the function at 0x%x (%d bytes) has no frame description the unwinder finds\n",
            file, pc, range[at]
          broken++
        }
      }
      exit broken > 0
    }'
}

# One program a time for each processor: the debug builds' programs take seconds each.
is_program() { [[ $(head -c 4 "$1" | od -An -c | tr -d ' ') == '177ELF' ]]; }
export -f check is_program
export work
find "$build_dir" -path '*/CMakeFiles' -prune -o -type f -perm -u+x -print0 |
  xargs -0 -r -n 1 -P "$(nproc)" bash -c 'is_program "$1" || exit 0
    if check "$1"; then echo passed >"$work/$$"; else echo failed >"$work/$$"; fi' - || true
checked=$(cat "$work"/[0-9]* 2>/dev/null | wc -l)
failed=$(cat "$work"/[0-9]* 2>/dev/null | grep -c failed || true)
echo "unwind tables: $checked programs checked, $failed with functions the unwinder cannot find"
((failed == 0))
