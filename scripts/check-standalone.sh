#!/usr/bin/env bash
# Fails when a source or a header does not compile on its own: what a file uses, it includes.
# The builds are unity builds, where a file sees what the files before it in its target included,
# so they cannot tell.
#
# Every source of the project is compiled alone, syntax only, with its own target's flags and the
# project's warnings as errors. A header that a source includes first is compiled alone by that
# source's compile; every other header is compiled as the one include of a file of its own, with
# the flags of a source that includes it (or of one beside it), so that it sees the folders its
# users see.
#
# The compiler is clang: it reads the same standard library as g++, and is the faster of the two
# here. The fuzzers' sources are among the files.
#
# A file compiled alone is compiled again only when something it read has changed: the compiles go
# through ccache, which keeps each passing compile's verdict under the hash of its command, its
# file and every file it included (paths taken relative to the tree, so that any clone of the
# project finds the verdicts of another). A failing compile is never kept. The whole tree takes
# about an hour of processor time; after a commit, only the files the commit reaches are compiled.
#
#   scripts/check-standalone.sh [BUILD_DIR [PATH...]]
#     BUILD_DIR   configured here, not built (default: build/standalone)
#     PATH        only the files in these folders, or these files (default: every file)
#   JOBS   files compiled at the same time (default: the number of processors)
#   ZORAL_STANDALONE_CACHE   where the verdicts are kept (default: zoral/standalone in the user's
#                            cache folder); CCACHE_DISABLE=1 compiles every file anew
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build_dir=${1:-build/standalone}
shift || true
paths=("$@")
jobs=${JOBS:-$(nproc)}

# wanted FILE: whether the file is among those to check.
wanted() {
  ((${#paths[@]} == 0)) && return 0
  local path
  for path in "${paths[@]}"; do
    path=${path%/}
    [[ $1 == "$path" || $1 == "$path"/* ]] && return 0
  done
  return 1
}

if ! command -v ccache >/dev/null; then
  echo "check-standalone.sh: ccache is missing (bash scripts/install-deps.sh installs it)" >&2
  exit 2
fi

# A build that is not a unity build, configured only: its compile commands are one per file.
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_UNITY_BUILD=OFF -DZORAL_WERROR=ON -DZORAL_FUZZ=ON -DZORAL_BUILD_BENCHMARKS=ON \
  >/dev/null
# Absolute as cmake makes it, through the same links as the source tree's path (realpath -s): the
# compile commands and the dependency lists give the paths that way.
build_dir=$(realpath -s "$build_dir")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/jobs" "$work/deps" "$work/failed"

# The verdicts' cache. Paths under the tree are hashed relative to it, and not the directory a
# compile runs in, so that a fresh clone elsewhere finds what another proved.
export CCACHE_DIR=${ZORAL_STANDALONE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zoral/standalone}
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-1G}
export CCACHE_STATSLOG=$work/cache.log
mkdir -p "$CCACHE_DIR"

# The sources of the source tree (generated ones left out), a line each: the source, its directory
# and its compile command without its output and input.
jq -r --arg root "$root/" --arg build "$build_dir/" '
  .[]
  | select((.file | startswith($root)) and (.file | startswith($build) | not))
  | [(.file | ltrimstr($root)), .directory,
     (.command | sub(" -o [^ ]+"; "") | sub(" -c [^ ]+$"; ""))]
  | join("\t")' "$build_dir/compile_commands.json" | sort >"$work/sources"

# job NAME FILE DIRECTORY COMMAND: a job that compiles what COMMAND says, for FILE (the name its
# messages give).
job() {
  printf '# %s\ncd %q\n%s\n' "$2" "$3" "$4" >"$work/jobs/$1.sh"
}

# run_jobs KIND: runs the jobs of a kind, $jobs at a time; a failing one leaves the name of its
# file and the compiler's first lines in $work/failed.
run_jobs() {
  # shellcheck disable=SC2016 # the job's own variables, expanded by the shell that runs it
  find "$work/jobs" -name "$1-*.sh" -print0 | sort -zV |
    xargs -0 -r -P "$jobs" -n 1 bash -c '
      job=$2 failed=$1/$(basename "$2" .sh)
      if ! output=$(bash "$job" 2>&1); then
        { echo "== $(head -n 1 "$job" | cut -c 3-) does not compile on its own"
          head -n 40 <<<"$output"; } >"$failed"
      fi' _ "$work/failed"
}

declare -a source_file source_directory source_command
# shellcheck disable=SC1003 # a backslash and a quote, as the compile commands write them
tree_in_macro='=\"'"$root/" fixed_tree_in_macro='=\"/tree/'
number=0
while IFS=$'\t' read -r file directory command; do
  number=$((number + 1))
  source_file[number]=$file
  source_directory[number]=$directory
  # Macros that name a place in the tree (where the tests find their fixtures) name one fixed
  # folder instead: a path in a string does not change whether a file compiles, and the verdict
  # then holds for every clone.
  source_command[number]=${command//"$tree_in_macro"/"$fixed_tree_in_macro"}
  wanted "$file" || continue
  job "source-$number" "$file" "$directory" \
    "ccache ${source_command[number]} -fsyntax-only -MD -MF $work/deps/$number.d $root/$file"
done <"$work/sources"
sources=$(find "$work/jobs" -name 'source-*' | wc -l)
echo "Compiling $sources sources alone, $jobs at a time"
run_jobs source

# What the sources included, from their dependency lists, a line each: the source, the header
# (of the tree: the build reaches src/<folder> through its link include/<folder>/<folder>) and
# whether it was the first file the source included. The lists give the tree's paths relative to
# the directory the compile ran in.
for number in "${!source_file[@]}"; do
  deps=$work/deps/$number.d
  [[ -s $deps && ! -e $work/failed/source-$number ]] || continue
  # shellcheck disable=SC2020 # spaces, backslashes and line ends each become a line end
  tr -s ' \\\n' '\n\n\n' <"$deps" |
    awk -v number="$number" -v source="$root/${source_file[number]}" -v root="$root/" \
      -v links="$build_dir/include/" -v directory="${source_directory[number]}" '
      # The path as an absolute one, without its "." and ".." steps.
      function absolute(path,   count, step, kept, i, out) {
        if (substr(path, 1, 1) != "/") path = directory "/" path
        count = split(path, step, "/"); kept = 0
        for (i = 1; i <= count; i++) {
          if (step[i] == "" || step[i] == ".") continue
          if (step[i] == "..") { if (kept) kept--; continue }
          out[++kept] = step[i]
        }
        path = ""
        for (i = 1; i <= kept; i++) path = path "/" out[i]
        return path
      }
      /^$/ || /:$/ { next }
      { $0 = absolute($0) }
      !seen { seen = $0 == source; next }
      {
        first = !counted++
        if (index($0, links) == 1) {
          path = substr($0, length(links) + 1)
          sub(/^[^\/]+\//, "src/", path)
        } else if (index($0, root) == 1) {
          path = substr($0, length(root) + 1)
        } else {
          next
        }
        print number "\t" path "\t" first
      }'
done >"$work/includes"

# For each header of the tree, the source whose compile shows that it compiles alone (one that
# included it first), or else the source to take the flags of, as near to it as can be: one that
# includes it, from the deepest folder the two share, or one beside it or in a folder above it.
find src tests apps bench fuzz -name '*.h' | sort | while read -r header; do
  if wanted "$header"; then echo "$header"; fi
done >"$work/headers"
for number in "${!source_file[@]}"; do
  printf '%s\t%s\n' "$number" "${source_file[number]}"
done >"$work/numbered"
awk -F '\t' '
  function shared(a, b,   n, i, x, y) {
    n = split(a, x, "/"); split(b, y, "/")
    for (i = 1; i < n && x[i] == y[i]; i++);
    return i - 1
  }
  FILENAME == ARGV[1] { source[$1] = $2; next }
  FILENAME == ARGV[2] {
    header = $2
    if ($3 == 1) alone[header] = 1
    score = shared(header, source[$1])
    if (!(header in user) || score > best[header]) { user[header] = $1; best[header] = score }
    next
  }
  {
    header = $0
    if (header in alone) next
    if (!(header in user)) {
      for (number in source) {
        score = shared(header, source[number])
        if (!(header in user) || score > best[header]) {
          user[header] = number; best[header] = score
        }
      }
    }
    print user[header] "\t" header
  }' "$work/numbered" "$work/includes" "$work/headers" >"$work/header-jobs"

# A check that compiled nothing would pass whatever the files hold.
if ((sources == 0 && $(wc -l <"$work/headers") == 0)); then
  echo "No file to compile: no source of the build and no header of the tree is among" \
    "${paths[*]:-them}" >&2
  exit 1
fi

# Each header's file lives in the build directory, named after the header and including it by a
# path relative to itself, so that its compile hashes the same in any clone.
wrappers=$build_dir/standalone-headers
rm -rf "$wrappers"
mkdir -p "$wrappers"
up=$(realpath -s --relative-to="$wrappers" "$root")
headers=0
while IFS=$'\t' read -r number header; do
  headers=$((headers + 1))
  wrapper=$wrappers/${header//\//__}.cpp
  printf '#include "%s"\n' "$up/$header" >"$wrapper"
  job "header-$headers" "$header" "${source_directory[number]}" \
    "ccache ${source_command[number]} -fsyntax-only $wrapper"
done <"$work/header-jobs"
echo "Compiling $headers headers alone (the other $(($(wc -l <"$work/headers") - headers)) were" \
  "each the first include of a source)"
run_jobs header

proven=$(grep -cxE '(direct|preprocessed)_cache_hit' "$work/cache.log" || true)
echo "Compiled $((sources + headers - proven)) files; the other $proven were proven alone before," \
  "unchanged with all they include"

if compgen -G "$work/failed/*" >/dev/null; then
  cat "$work"/failed/*
  echo "Files that do not compile on their own: $(find "$work/failed" -type f | wc -l)"
  exit 1
fi
echo "Every file compiles on its own."
