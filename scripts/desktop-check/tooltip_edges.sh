# The tooltip size a person sets, and the edges a person must see, in five settings: bare Xvfb
# light and dark, openbox with xcompmgr and trayer light and dark, and bare at scale 2 (dark).
#
# The first launch without the Accessibility permission shows the Accessibility sheet: its edge
# stands 3:1 or more on the window, and the General tab's Accessibility row stays in sight below
# it. The permission comes, the Welcome popover is closed. With the keyboard, the person takes the
# Tooltip size slider to its end (8) and opens the Diagnostics popover, which hangs below the
# title bar, clear of Quit. Measured, each at least 3:1: the scroll bar's thumb on its groove, and,
# where there is a tray, the program's icon on the tray's panel. Then a gesture on a window's title
# bar: its tooltip has the size 8 gives (64 x 48 points), with round corners and no dark square
# around them; where the screen cannot blend, the preview's outline stands 3:1 or more over black
# (the root made black) and over the preferences window. After the quit the settings file holds
# tooltipSize 8.
#
# Then the program on a world of system 10.15, whose preferences window is built from its
# interface description: the window opens centred where the one built in code does.

# tooltip_edges_world_program: a program that runs on a copy of the default world of system 10.15
# (a script in the work folder that hands the world to the program).
tooltip_edges_world_program() {
  local world=$work/tooltip-edges-1015.json wrapper=$work/tooltip-edges-1015.sh
  python3 -c 'import json, sys
world = json.load(open(sys.argv[1]))
world["systemVersion"] = [10, 15, 7]
json.dump(world, open(sys.argv[2], "w"))' "$root/tests/fixtures/worlds/default.json" "$world"
  printf '#!/bin/sh\nexec %q %q "$@"\n' "$program" "$world" >"$wrapper"
  chmod +x "$wrapper"
  echo "$wrapper"
}

# tooltip_edges_windows: the program's mapped windows but its preferences window, "ID W H X Y" a
# line (the tray's icon among them).
tooltip_edges_windows() {
  local id
  for id in $(xwininfo -root -tree | awk '/"zoral": \("zoral"/ && !/ 1x1\+/ { print $1 }'); do
    xwininfo -id "$id" | awk -v id="$id" '/Map State: IsViewable/ { m = 1 }
      /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
      /Width:/ { w = $NF } /Height:/ { h = $NF } END { if (m) print id, w, h, x, y }'
  done
}

# tooltip_edges_sheet_edge NAME Y: the x of the sheet's left edge on the row: going left from the
# window's middle, the first pixel that stands apart from the sheet's own colour there.
tooltip_edges_sheet_edge() {
  local middle=$((wx + ww / 2))
  convert "$shots/$1.png" -crop "$((middle - wx))x1+$wx+$2" +repage -colorspace Gray txt:- |
    sed -n 's/^\([0-9]*\),0: .*gray(\([0-9.]*\)).*/\1 \2/p' |
    awk -v x0="$wx" '{ g[$1] = $2; n = $1 }
      END { for (i = n; i >= 0; i--) if (g[i] - g[n] > 25 || g[n] - g[i] > 25) { print x0 + i; exit }
            exit 1 }'
}

# tooltip_edges_red_lights NAME X Y W H: how many red lights (a status light's colour) stand in
# the rectangle, one above the other.
tooltip_edges_red_lights() {
  convert "$shots/$1.png" -crop "$4x$5+$2+$3" +repage txt:- |
    sed -n 's/^[0-9]*,\([0-9]*\): .*srgb(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3 \4/p' |
    awk '$2 > 200 && $3 < 110 && $4 < 110 { red[$1] = 1 }
      END { for (y in red) if (!((y - 1) in red) && !((y - 2) in red)) n++; print n + 0 }'
}

# tooltip_edges_pass NAME APPEARANCE SCALE COMPOSITED TRAY
tooltip_edges_pass() {
  local name=tooltip-edges-$1 a=$2 s=$3 composited=$4 tray=$5
  local flags=$work/$name/flags moves='{"travel": [-300, 0], "events": 30, "holdAfter": 0.5}'
  # Fingers that rest on, moving a point at a time, so that the gesture is not cancelled.
  moves="$moves$(printf ', {"travel": [-1, 0], "events": 1, "holdAfter": 0.5}%.0s' {1..30})"
  program_start "$name" "[{\"appearance\": \"$a\"}, {\"trusted\": false}, {\"launch\": {}},
 {\"waitForFile\": \"$flags/granted\"}, {\"trusted\": true},
 {\"waitForFile\": \"$flags/gesture\"},
 {\"hardware\": [{\"pointer\": [520, 90]}, {\"scroll\": {\"moves\": [$moves]}}]},
 {\"waitForFile\": \"$flags/quit\"}, {\"quit\": {}}]" QT_SCALE_FACTOR="$s"
  window_up() { [[ -n $(window_origin) ]]; }
  poll 30 window_up || { fail "$name: no window"; return; }
  # For prefs_geometry.
  # shellcheck disable=SC2034
  prefs_id=$(xwininfo -root -tree | awk '/"Zoral": \("zoral"/ && !id { id = $1 } END { print id }')
  read -r wx wy ww wh < <(prefs_geometry)
  echo "desktop-check: $name: the window at $wx,$wy ${ww}x$wh"

  # The Accessibility sheet: its edge, and the row it leaves in sight (the light of the
  # Accessibility row, red, stays on screen below the sheet).
  local sheet=$name-01-sheet edge row=$((wy + (52 + 8) * s))
  sheet_painted() { shot "$sheet" && edge=$(tooltip_edges_sheet_edge "$sheet" "$row") &&
    ((edge > wx + 20 * s)); }
  poll 30 sheet_painted || fail "$name: no Accessibility sheet with an edge"
  if [[ -n $edge ]]; then
    minimum=3 contrast "$sheet" "the sheet's edge" $((edge - 3 * s)) "$row" $((7 * s)) $((30 * s))
  fi
  # Both red lights of the General section (Accessibility, System settings) in sight.
  local lights
  lights=$(tooltip_edges_red_lights "$sheet" $((wx + 160 * s)) $((wy + 52 * s)) $((60 * s)) $((300 * s)))
  ((lights == 2)) || fail "$name: $lights red lights in sight beside the sheet, not the Accessibility and System settings rows' 2"
  flag granted
  screen_changes "$sheet" "$name-02-granted" "$wx" $((wy + 52 * s)) "$ww" $((30 * s)) ||
    fail "$name: the Accessibility sheet stays up after access was granted"

  # The Welcome popover goes with its Close button.
  local pw ph px py
  poll 15 welcome_popover >/dev/null || { fail "$name: no Welcome popover"; return; }
  read -r pw ph px py < <(welcome_popover)
  xdotool mousemove $((px + 56 * s)) $((py + ph - 28 * s)) click 1
  gone() { ! welcome_popover >/dev/null; }
  poll 15 gone || fail "$name: the Welcome popover stays up"

  # The slider, with the keys: from the sidebar back past the toolbar's Quit to the page's last
  # control, and to its end.
  xdotool mousemove $((wx + 64 * s)) $((wy + 69 * s)) click 1
  settled "$name-03-general" || fail "$name: the screen does not settle"
  xdotool key shift+Tab shift+Tab End
  local settings
  settings=$(settings_file)
  at_eight() { tr -d '\n\t' <"$settings" 2>/dev/null | grep -q '<key>tooltipSize</key><integer>8</'; }
  poll 15 at_eight || fail "$name: the Tooltip size slider did not reach 8"
  settled "$name-04-slider" || fail "$name: the screen does not settle"

  # The scroll bar's thumb on its groove, at the window's right edge below the title bar.
  minimum=3 contrast "$name-04-slider" "the scroll bar's thumb on its groove" \
    $((wx + ww - 11 * s)) $((wy + 70 * s)) $((6 * s)) $((wh - 90 * s))
  # The tray's icon on the tray's panel (it takes its colour once the tray has placed it).
  if [[ $tray == yes ]]; then
    local iw ih ix iy ratio
    icon_found() { read -r _ iw ih ix iy < <(tooltip_edges_windows | awk -v s="$s" '$2 <= 32 * s') &&
      [[ -n $ix ]]; }
    if poll 15 icon_found; then
      icon_stands() { shot "$name-05-tray" && read -r ratio _ < <("$pixels" contrast \
        "$shots/$name-05-tray.png" "$ix" "$iy" "$iw" "$ih") && awk -v r="$ratio" 'BEGIN { exit !(r >= 3) }'; }
      poll 10 icon_stands || true
      minimum=3 contrast "$name-05-tray" "the tray's icon on its panel" "$ix" "$iy" "$iw" "$ih"
    else
      fail "$name: no icon in the tray"
    fi
  fi

  # The Diagnostics popover, with the keys: the page's fourth control from the sidebar.
  xdotool mousemove $((wx + 64 * s)) $((wy + 69 * s)) click 1
  xdotool key Tab Tab Tab Tab space
  if poll 15 welcome_popover >/dev/null; then
    read -r pw ph px py < <(welcome_popover)
    shot "$name-06-diagnostics"
    echo "desktop-check: $name: the Diagnostics popover at $px,$py ${pw}x$ph"
    ((py >= wy + 52 * s)) ||
      fail "$name: the Diagnostics popover starts $((wy + 52 * s - py)) px above the window's content"
    xdotool key Escape
    poll 15 gone || fail "$name: Escape leaves the Diagnostics popover up"
  else
    fail "$name: no Diagnostics popover"
  fi

  # The gesture, over a black root where the screen cannot blend.
  if [[ $composited == no ]]; then "$pixels" background '#000000'; fi
  settled "$name-07-before" || fail "$name: the screen does not settle"
  flag gesture
  local tooltip preview tw th tx ty x y w h
  shown() {
    # The first of each (read whole: a pipe closed early would end the check).
    tooltip=$(tooltip_edges_windows | awk -v s="$s" '$2 >= 36 * s && $2 <= 80 * s && $3 < $2 && !n++')
    preview=$(tooltip_edges_windows | awk -v s="$s" '$2 >= 300 * s && $3 >= 300 * s && !n++')
    [[ -n $tooltip && -n $preview ]]
  }
  poll 15 shown || { fail "$name: no tooltip and preview"; flag quit; program_ended "$name"; return; }
  read -r _ tw th tx ty <<<"$tooltip"
  echo "desktop-check: $name: the tooltip is ${tw}x$th"
  ((tw == 64 * s && th == 48 * s)) || fail "$name: the tooltip is ${tw}x$th, not the size 8's $((64 * s))x$((48 * s))"
  # The preview at rest: two screenshots alike.
  local during=$name-08-gesture
  settled "$during" || fail "$name: the preview does not rest"
  local rested=yes
  shown || { rested=no && fail "$name: the tooltip and the preview went before they were seen at rest"; }
  read -r _ w h x y <<<"$preview"
  if [[ $composited == no && $rested == yes ]]; then
    local ratio tone covered count side
    for side in left right; do
      local sx=$x what="over black"
      [[ $side == right ]] && sx=$((x + w - 8 * s)) && what="over the preferences window"
      read -r ratio tone covered count < <("$pixels" outline "$shots/$name-07-before.png" \
        "$shots/$during.png" "$sx" $((y + h / 4)) $((8 * s)) $((h / 2)))
      echo "contrast $ratio:1 ($tone on $covered, $count pixels): the preview's outline $what, $during"
      awk -v r="$ratio" 'BEGIN { exit !(r >= 3) }' ||
        fail "$during: the preview's outline $what stands at $ratio:1"
    done
  fi
  # The tooltip's round corners: what lies around it shows there (a root of a colour of its own).
  "$pixels" background '#3a6ea5'
  shot "$name-09-corners"
  local corner at cx cy
  for at in "$tx $ty" "$((tx + tw - 1)) $ty" "$tx $((ty + th - 1))" "$((tx + tw - 1)) $((ty + th - 1))"; do
    read -r cx cy <<<"$at"
    corner=$("$pixels" colour "$shots/$name-09-corners.png" "$cx" "$cy")
    [[ $corner == "#000000" ]] && fail "$name: a black square at the tooltip's corner $cx,$cy"
  done
  flag quit
  program_ended "$name"
  tr -d '\n\t' <"$settings" | grep -q '<key>tooltipSize</key><integer>8</' ||
    fail "$name: tooltipSize is not 8 in the settings file"
  centre_built_in_code="$((wx + ww / 2)) $((wy + wh / 2))"
}

# tooltip_edges_described NAME APPEARANCE SCALE: the window of system 10.15 (opened from the
# status item's menu, the permission granted and the onboarding done before), centred where the
# one built in code was.
tooltip_edges_described() {
  local name=tooltip-edges-$1-1015 a=$2 s=$3 x y w h cx cy real=$program
  program=$(tooltip_edges_world_program)
  program_start "$name" "[{\"appearance\": \"$a\"}, {\"trusted\": true},
 {\"meanwhile\": {\"defaults\": {\"key\": \"buildNumberOnboard\", \"value\": 100000}}}, {\"advance\": 0.1},
 {\"launch\": {}}, {\"clickStatusItem\": {\"item\": 0}}, {\"chooseMenuItem\": [\"Preferences…\"]},
 {\"waitForFile\": \"$work/$name/flags/quit\"}, {\"quit\": {}}]" QT_SCALE_FACTOR="$s"
  program=$real
  # The described window: the program's one large window.
  described_up() { read -r _ w h x y < <(tooltip_edges_windows | awk -v s="$s" '$2 >= 400 * s') &&
    [[ -n $x ]]; }
  poll 30 described_up || { fail "$name: no preferences window"; return; }
  settled "$name" || fail "$name: the screen does not settle"
  read -r cx cy <<<"$centre_built_in_code"
  echo "desktop-check: $name: the window at $x,$y ${w}x$h, its middle $((x + w / 2)),$((y + h / 2)); the one built in code: $cx,$cy"
  ((x > 0 && y > 0)) || fail "$name: the window opens at its screen's corner ($x,$y)"
  (((x + w / 2 - cx) ** 2 <= 4 * s * s && (y + h / 2 - cy) ** 2 <= 4 * s * s)) ||
    fail "$name: the window's middle $((x + w / 2)),$((y + h / 2)) is not the code-built one's $cx,$cy"
  flag quit
  program_ended "$name"
}

check_tooltip_edges() {
  local setting name a s composited tray options
  for setting in bare-light:light:1:no:no: bare-dark:dark:1:no:no: \
    full-light:light:1:yes:yes:--wm,--compositor,--tray full-dark:dark:1:yes:yes:--wm,--compositor,--tray \
    scale2-dark:dark:2:no:no:--size,2880x1800; do
    IFS=: read -r name a s composited tray options <<<"$setting"
    # shellcheck disable=SC2046
    display_start $(tr ',' ' ' <<<"$options") || continue
    tooltip_edges_pass "$name" "$a" "$s" "$composited" "$tray"
    program_kill
    [[ -n ${centre_built_in_code:-} ]] && tooltip_edges_described "$name" "$a" "$s"
    program_kill
    centre_built_in_code=
  done
  display_stop
}
