#!/usr/bin/env bash
# The layer check on a copy of src/ with includes added that break, or keep, the order of
# cmake/ZoralLayers.cmake: each that breaks it is reported at its own line, and none that keeps it.
#
#   check_layers_test.sh REPOSITORY
set -uo pipefail
root=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

mkdir -p "$work/scripts" "$work/cmake"
cp -r "$root/src" "$work/src"
cp "$root/scripts/check-layers.sh" "$work/scripts/"
cp "$root/cmake/ZoralLayers.cmake" "$work/cmake/"
mkdir -p "$work/src/newfolder" "$work/src/ui/toolkit" "$work/src/ui/qt" "$work/src/ui/widgets" \
  "$work/src/ui/system" \
  "$work/src/engine/model" "$work/src/engine/tooltips"

# file | include added | what the check says of it ("" when it keeps the order)
cases='
src/settings/seeded.cpp|"plist/seeded.h"|settings/ may not include plist/
src/desktop/seeded.cpp|"ui/widgets/view.h"|desktop/ may not include ui/
src/desktop/seeded.cpp|"sim/world.h"|desktop/ may not include sim/
src/sim/seeded.cpp|"desktop/screen.h"|sim/ may not include desktop/
src/sim/seeded.cpp|"platform/geometry.h"|
src/sim/seeded.cpp|"desktop_calls/events.h"|
src/desktop_calls/seeded.h|"platform/geometry.h"|
src/desktop_calls/seeded.h|"desktop/screen.h"|desktop_calls/ may not include desktop/
src/platform/seeded.h|"desktop_calls/events.h"|platform/ may not include desktop_calls/
src/desktop/seeded.cpp|"desktop_calls/spaces.h"|
src/loginitems/seeded.cpp|"desktop_calls/login_items.h"|
src/base/seeded.cpp|"desktop_calls/events.h"|base/ may not include the desktop call "desktop_calls/events.h"
src/app/seeded.cpp|"desktop_calls/status_bar.h"|
src/app/seeded.cpp|"desktop_calls/spaces.h"|
src/program/seeded.cpp|"desktop_calls/spaces.h"|program/ may not include the desktop call "desktop_calls/spaces.h"
src/newfolder/seeded.cpp|"platform/geometry.h"|src/newfolder/ has no place in the layer order
src/preferences/seeded.cpp|"app/seeded.h"|
src/engine/model/seeded.h|"engine/gesture/gesture.h"|engine/model/ may not include engine/gesture/
src/engine/model/seeded.h|"ui/widgets/view.h"|engine/model/ may not include ui/
src/engine/tooltips/seeded.cpp|"ui/widgets/view.h"|
src/engine/tooltips/seeded.cpp|"ui/widgets/qt_view.h"|engine/ may not include "ui/widgets/qt_view.h"
src/engine/tooltips/seeded.cpp|"ui/qt/qt_geometry.h"|engine/ may not include "ui/qt/qt_geometry.h"
src/ui/seeded.cpp|"platform/geometry.h"|has no floor of ui/
src/ui/toolkit/seeded.h|<QWidget>|the toolkit'"'"'s words include no Qt header
src/ui/toolkit/seeded.h|"ui/qt/qt_events.h"|ui/toolkit/ may not include ui/qt/
src/ui/toolkit/seeded.cpp|<QWidget>|the toolkit'"'"'s words include no Qt header
src/ui/toolkit/seeded.cpp|"ui/qt/qt_geometry.h"|ui/toolkit/ may not include ui/qt/
src/ui/toolkit/seeded.cpp|"ui/widgets/view.h"|ui/toolkit/ may not include ui/widgets/
src/ui/toolkit/seeded.cpp|"ui/system/system_tray.h"|ui/toolkit/ may not include ui/system/
src/ui/qt/seeded.h|<QWidget>|
src/ui/qt/seeded.h|"ui/toolkit/event.h"|
src/ui/qt/seeded.h|"ui/widgets/view.h"|ui/qt/ may not include ui/widgets/
src/ui/qt/seeded.h|"ui/system/menu_painting.h"|ui/qt/ may not include ui/system/
src/ui/widgets/seeded.cpp|<QWidget>|
src/ui/widgets/seeded.cpp|"ui/qt/qt_geometry.h"|
src/ui/widgets/seeded.cpp|"ui/toolkit/event.h"|
src/ui/widgets/seeded.cpp|"ui/system/system_tray.h"|ui/widgets/ may not include ui/system/
src/ui/widgets/seeded.h|<QWidget>|only qt/'"'"'s adapters and the helpers named qt_*.h speak Qt
src/ui/widgets/qt_seeded.h|<QWidget>|
src/ui/system/seeded.h|<QMenu>|only qt/'"'"'s adapters and the helpers named qt_*.h speak Qt
src/ui/system/seeded.cpp|"ui/widgets/qt_image.h"|
src/ui/system/seeded.cpp|"ui/widgets/view.h"|
src/preferences/seeded.cpp|"ui/widgets/view.h"|
src/preferences/seeded.cpp|"ui/widgets/qt_view.h"|preferences/ may not include "ui/widgets/qt_view.h"
src/preferences/seeded.cpp|"ui/qt/qt_events.h"|preferences/ may not include "ui/qt/qt_events.h"
'
# Each added include goes on a line of its own, so that the report names it by its line.
while IFS='|' read -r file include expected; do
  [[ -n $file ]] || continue
  echo "#include $include" >>"$work/$file"
done <<<"$cases"

(cd "$work" && bash scripts/check-layers.sh) >"$work/report" 2>&1
status=$?
[[ $status -ne 0 ]] || fail "the check passed a tree whose order is broken"

while IFS='|' read -r file include expected; do
  [[ -n $file ]] || continue
  line=$(grep -nF "#include $include" "$work/$file" | tail -1 | cut -d: -f1)
  reported=$(grep -F "$file:$line: " "$work/report")
  if [[ -n $expected ]]; then
    grep -qF -- "$expected" <<<"$reported" || fail "$file: #include $include: not reported as '$expected'"
  elif [[ -n $reported ]]; then
    fail "$file: #include $include keeps the order but was reported: $reported"
  fi
done <<<"$cases"

faults=$(grep -cE '^src/' "$work/report")
expected_faults=$(grep -cE '\|[^|]+\|.+$' <<<"$cases")
[[ $faults -eq $expected_faults ]] || fail "$faults faults reported, $expected_faults seeded: $(cat "$work/report")"

# The tree as it is keeps the order.
(cd "$root" && bash scripts/check-layers.sh) >"$work/own" 2>&1 || fail "the repository: $(cat "$work/own")"

[[ $failures -eq 0 ]] || exit 1
echo "Layer check: ok"
