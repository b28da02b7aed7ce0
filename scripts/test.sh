#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: the build that CI makes first.
# It is the program's own build, the one scripts/run.sh runs, in the same directory
# (scripts/configure.sh: optimised, warnings as errors), with the tests and benchmarks beside it;
# and a unity build: each library and test binary compiles as one source, which is several times
# faster than file by file (scripts/check-standalone.sh shows that each file compiles alone). The
# assertions and the sanitizers are the clang build's (.ci/run).
#   BUILD_DIR     build directory (default: build/release)
#   CMAKE_ARGS    extra arguments for cmake's configure step, after those above (for instance
#                 -DCMAKE_UNITY_BUILD=OFF, or -DCMAKE_BUILD_TYPE=Debug)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
build_dir=${BUILD_DIR:-build/release}
# shellcheck disable=SC2086
bash scripts/configure.sh "$build_dir" -DZORAL_BUILD_TESTS=ON -DZORAL_BUILD_BENCHMARKS=ON \
  ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" --timeout 300

# The screenshot tests once more under a real X server, when Debian's Xvfb is installed: they then
# also write the screen as the server shows it (<name>-x11.png beside the offscreen ones). The
# windows' tests that need a server (skipped offscreen) run there too.
if command -v xvfb-run >/dev/null; then
  # The toolkit keeps files at run time in a place of the user's, and says so when there is none.
  runtime=$(mktemp -d)
  trap 'rm -rf "$runtime"' EXIT
  # The windows' tests hold the server as a busy one would keep them waiting, with their buffers
  # shared with the server and again with their pixels sent as images.
  for run in "ui ui_tests Gallery*" "preferences preferences_tests PreferencesScreenshots*" \
    "ui ui_tests WindowOnTheXServer*" "ui ui_tests WindowOnTheXServer* QT_XCB_NO_MITSHM=1"; do
    read -r folder binary filter environment <<<"$run"
    # shellcheck disable=SC2086
    (cd "$build_dir/tests/$folder" &&
      timeout 300 xvfb-run -a -s "-screen 0 1440x900x24" env QT_QPA_PLATFORM=xcb \
        XDG_RUNTIME_DIR="$runtime" $environment "./$binary" --gtest_filter="$filter" --gtest_brief=1)
  done
fi
