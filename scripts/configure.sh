#!/usr/bin/env bash
# Configures the program's build as the README's two commands share it (scripts/run.sh and
# scripts/test.sh): optimised, with warnings as errors, and a unity build, each library and
# program compiled as one source. Line tables are kept when the arguments ask for a debug build.
#   bash scripts/configure.sh BUILD_DIR [CMAKE_ARG...]    (the arguments come last, and win)
set -euo pipefail
build_dir=$1
shift
cmake -S "$(dirname "$0")/.." -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=0 \
  -DZORAL_WERROR=ON "$@"
