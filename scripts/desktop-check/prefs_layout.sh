# The preferences window as a person sizes it (Xvfb with openbox and a panel that keeps its strip of
# the screen): light at scale 1, dark at scale 2.
#
# At each width a person tries (300, 530, 620, 680 and 1070 points; the window manager holds the
# window at its least size when asked for less), every row of the sidebar is brought into sight as
# a person does it (with the sidebar's scroller, when the row is out of sight) and clicked, and the
# tab it shows is looked at: no text or control may be cut short or stand where no scroller can
# bring it into sight, and no page may scroll sideways. What the window shows is read from the
# program's own report of its views (ZORAL_VIEW_REPORT, src/ui/widgets/view_report.h), which the
# check waits for after each size and each click; a screenshot of each tab stays for a person.
# At 780 x 526 Tab walks down the Advanced tab, and at every stop the ring stands round the focused
# control, whether the Tab scrolled the page or not. Then the zoom button makes the window the
# screen's work area (never over the panel), a second click puts it back, and the minimise button
# iconifies it.

# layout_report: the program's report of its windows, as it stands. (Each report replaces the file
# whole; readers read the file, never a pipe that a reader which stops early would break.)
layout_report() { cat "$layout_report_file" 2>/dev/null; }

# layout_settled TEST...: waits (30 s) until the command succeeds on the report and the report then
# stays the same for a while (the layout that followed a size or a click is done).
layout_settled() {
  local end=$((SECONDS + 30)) before
  while ((SECONDS < end)); do
    before=$(layout_report)
    if "$@" <<<"$before"; then
      sleep 0.3
      [[ $(layout_report) == "$before" ]] && return 0
    else
      sleep 0.1
    fi
  done
  return 1
}

# layout_window_is W H (the report on standard input): whether the report shows the window at that
# size in points.
layout_window_is() { grep -q "^window $1 $2 \"Zoral\"$"; }
# layout_row_selected ROW (the report on standard input): whether the sidebar shows that row chosen.
layout_row_selected() { grep -q "^table [0-9]* $1$"; }

# layout_size NAME W H: asks the window manager for the size in points; waits until the window has
# it, or the least size the program gives the window manager where that is larger, on the server
# and in the program's report. The size it got goes to $got_w $got_h (points).
layout_size() {
  local name=$1 width=$2 height=$3 least_w least_h want_w want_h x y w h
  read -r least_w least_h < <(xprop -id "$prefs_id" WM_NORMAL_HINTS |
    awk '/minimum size/ { print $(NF - 2), $NF }')
  want_w=$((width * scale > least_w ? width * scale : least_w))
  want_h=$((height * scale > least_h ? height * scale : least_h))
  xdotool windowsize "$prefs_id" $((width * scale)) $((height * scale))
  layout_sized() { read -r x y w h < <(prefs_geometry) && ((w == want_w && h == want_h)); }
  poll 20 layout_sized || fail "$name: asked for $width x $height, the window is $w x $h, not $want_w x $want_h"
  got_w=$((want_w / scale)) got_h=$((want_h / scale))
  layout_settled layout_window_is "$got_w" "$got_h" ||
    fail "$name: the program's report never shows the window at $got_w x $got_h"
  read -r wx wy < <(window_origin)
}

# layout_row_place ROW (the report on standard input): "X Y W H VX VY VW VH DOWN TEXT" of the
# row's title and of the sidebar's visible part, with how far the sidebar scrolls down (points).
layout_row_place() {
  awk -v r="$1" '/^scroll/ { s = $2 " " $3 " " $4 " " $5 " " $8 }
    /^table/ { sidebar = s; n = 0 }
    /^row/ && n++ == r { print $2, $3, $4, $5, sidebar, substr($0, index($0, "\"")) }'
}

# layout_choose_row NAME ROW: brings the sidebar's row into sight with the sidebar's scroller (its
# lower end scrolls down, its upper end up), clicks it and waits until the sidebar shows it chosen.
layout_choose_row() {
  local name=$1 row=$2 clicks=0 x y w h vx vy vw vh down text before
  while :; do
    read -r x y w h vx vy vw vh down text < <(layout_row_place "$row" <"$layout_report_file")
    [[ -n $text ]] || { fail "$name: the sidebar has no row $row"; return 1; }
    ((y >= vy && y + h <= vy + vh)) && break
    if ((down == 0)); then
      fail "$name: the sidebar's row $row $text is out of sight, and the sidebar shows no scroller"
      return 1
    fi
    ((clicks++ < 40)) || { fail "$name: the sidebar's scroller does not bring row $row $text into sight"; return 1; }
    before=$(layout_report)
    xdotool mousemove $((wx + (vx + vw + 7) * scale)) \
      $((wy + (y > vy ? vy + vh - 4 : vy + 4) * scale)) click 1
    layout_changed() { [[ $(layout_report) != "$before" ]]; }
    poll 10 layout_changed || { fail "$name: a click on the sidebar's scroller scrolls nothing"; return 1; }
  done
  xdotool mousemove $((wx + (x + 8) * scale)) $((wy + (y + h / 2) * scale)) click 1
  layout_settled layout_row_selected "$row" || { fail "$name: a click on row $row $text chooses nothing"; return 1; }
}

# layout_faults (the report on standard input): a line for each text or control that is cut short
# or out of reach, and each view that scrolls sideways.
layout_faults() {
  awk '/^scroll/ && $7 > 0 { print "a view at " $2 "," $3 " scrolls sideways by " $7 " points" }
    /^(item|row)/ {
      text = substr($0, index($0, "\""))
      if ($7 > $4 || $8 > $5) print text " is cut short: " $4 " x " $5 " of the " $7 " x " $8 " it needs"
      else if ($10 != $2 || $11 != $3 || $12 != $4 || $13 != $5)
        print text " is out of reach: " $12 " x " $13 " of its " $4 " x " $5 " can be brought into sight"
    }'
}

# layout_look NAME: every tab, chosen in the sidebar and looked at; a screenshot of each.
layout_look() {
  local name=$1 row faults count
  for row in 0 1 2 3 4 5 6; do
    layout_choose_row "$name" "$row" || continue
    faults=$(layout_faults <"$layout_report_file")
    if [[ -n $faults ]]; then
      count=$(wc -l <<<"$faults")
      fail "$name, tab $row: $(awk -v n="$count" 'NR <= 3 { printf "%s%s", (NR > 1 ? "; " : ""), $0 }
        END { if (n > 3) printf "; %d in all", n }' <<<"$faults")"
    fi
    # For a person to look at (what was judged is the report).
    import -window "$prefs_id" "$shots/$name-tab$row.png"
  done
}

# layout_ring_walk NAME: Tab down the Advanced tab at 780 x 526, where some of the Tabs scroll the
# page: at every stop the focused control wears its ring, in the report (the ring's frame shown)
# and in the pixels (each side of the ring stands 3:1 from what lies beside it).
layout_ring_walk() {
  local name=$1 step focus_before page_y now_y focus ring text x y w h x0 y0 w0 h0 side ratio
  local faintest=99 scrolls=0
  layout_size "$name" 780 526
  layout_choose_row "$name" 5 || return
  for step in $(seq 1 40); do
    focus_before=$(grep '^focus ' "$layout_report_file" || true)
    page_y=$(awk '/^item .*"Modifier Keys"$/ { print $3 }' "$layout_report_file")
    xdotool key Tab
    layout_focus_moved() { [[ $(grep '^focus ') != "$focus_before" ]]; }
    layout_settled layout_focus_moved || { fail "$name: Tab $step moves the focus nowhere"; return; }
    focus=$(grep '^focus ' "$layout_report_file" || true)
    text=${focus#*\"}
    text=\"$text
    [[ $text == '"Quit"' ]] && break
    now_y=$(awk '/^item .*"Modifier Keys"$/ { print $3 }' "$layout_report_file")
    [[ $now_y == "$page_y" ]] || scrolls=$((scrolls + 1))
    ring=$(awk '/^ring / && !shown { print $2, $3, $4, $5; shown = 1 }' "$layout_report_file")
    if [[ -z $ring ]]; then
      fail "$name: Tab $step gives $text the focus and shows no ring"
      continue
    fi
    read -r x y w h <<<"$ring"
    import -window "$prefs_id" "$shots/$name-tab$step.png"
    # The ring's outer 3 points on each side, corners left out.
    for side in "$((x + 6)) $y $((w - 12)) 3" "$((x + 6)) $((y + h - 3)) $((w - 12)) 3" \
      "$x $((y + 6)) 3 $((h - 12))" "$((x + w - 3)) $((y + 6)) 3 $((h - 12))"; do
      read -r x0 y0 w0 h0 <<<"$side"
      ratio=$("$pixels" contrast "$shots/$name-tab$step.png" $((x0 * scale)) $((y0 * scale)) \
        $((w0 * scale)) $((h0 * scale)) | cut -d' ' -f1)
      if awk -v r="$ratio" 'BEGIN { exit !(r < 3) }'; then
        fail "$name: Tab $step to $text: a side of its ring stands at $ratio:1"
      fi
      faintest=$(awk -v a="$ratio" -v b="$faintest" 'BEGIN { print (a < b ? a : b) }')
    done
  done
  echo "desktop-check: $name: $((step - 1)) stops down the Advanced tab, $scrolls of them scrolled the page; the faintest side of a ring stands at $faintest:1"
  ((scrolls > 0)) || fail "$name: no Tab scrolled the page"
}

# layout_pass APPEARANCE SCALE
layout_pass() {
  local a=$1 scale=$2 size got_w got_h
  local name=layout-$a-scale$scale
  layout_report_file=$work/$name-view-report
  rm -f "$layout_report_file"
  export ZORAL_VIEW_REPORT=$layout_report_file QT_SCALE_FACTOR=$scale
  # Called as a condition: a look-up in it whose reader stops early (and so breaks the pipe) must
  # not end the whole check.
  local started=0
  prefs_start "$name" "$a" || started=$?
  unset ZORAL_VIEW_REPORT QT_SCALE_FACTOR
  ((started == 0)) || return
  poll 30 test -s "$layout_report_file" || {
    fail "$name: the program writes no report of its views ($layout_report_file)"
    program_kill
    return
  }
  for size in 300x202 530x346 620x420 680x460 1070x724; do
    layout_size "$name" "${size%x*}" "${size#*x}"
    echo "desktop-check: $name asked for $size, the window is $got_w x $got_h"
    layout_look "$name-$size"
  done
  layout_ring_walk "$name-ring"
  layout_size "$name" 1070 724

  # Zoom: the work area, then back.
  local before ax ay aw ah x y w h
  before=$(prefs_geometry)
  read -r ax ay aw ah < <(work_area)
  xdotool mousemove $((wx + 60 * scale)) $((wy + 26 * scale)) click 1
  poll 10 eval '[[ $(prefs_geometry) != "$before" ]]' || fail "$name: the zoom button does nothing"
  settled "$name-zoomed"
  read -r x y w h < <(prefs_geometry)
  echo "desktop-check: $name zoomed to $x,$y ${w}x$h in the work area $ax,$ay ${aw}x$ah"
  ((x >= ax && y >= ay && x + w <= ax + aw && y + h <= ay + ah)) ||
    fail "$name: the zoomed window ($x,$y ${w}x$h) leaves the work area ($ax,$ay ${aw}x$ah)"
  ((w * h * 10 >= aw * ah * 8)) || fail "$name: the zoomed window takes little of the work area"
  xdotool mousemove $((x + 60 * scale)) $((y + 26 * scale)) click 1
  poll 10 eval '[[ $(prefs_geometry) == "$before" ]]' ||
    fail "$name: a second click on the zoom button does not put the window back"

  # Minimise: the window manager iconifies it.
  read -r wx wy < <(window_origin)
  xdotool mousemove $((wx + 40 * scale)) $((wy + 26 * scale)) click 1
  layout_iconic() { [[ $(xprop -id "$prefs_id" WM_STATE) == *'window state: Iconic'* ]]; }
  poll 10 layout_iconic || fail "$name: the minimise button does not iconify the window"
  [[ $(xwininfo -id "$prefs_id") == *IsUnMapped* ]] || fail "$name: the minimised window stays mapped"
  shot "$name-minimised"
  flag quit
  program_ended "$name"
}

# layout_display SIZE: an X server of the size, with the window manager and a panel along the top
# that keeps its strip (the work area starts below it).
layout_display() {
  display_start --wm --size "$1" || return
  desktop_helper trayer --edge top --align right --widthtype request --height 24 \
    --transparent false --SetDockType true --SetPartialStrut true
  poll 10 eval '[[ $(work_area | cut -d" " -f2) == 24 ]]' || fail "the panel takes no strip"
}

check_prefs_layout() {
  layout_display 1440x900 || return
  layout_pass light 1
  program_kill
  # The same screen of points, in twice the pixels (and the other appearance: the layout is the
  # same in both, which the screenshots show).
  layout_display 2880x1800 || return
  layout_pass dark 2
  program_kill
  display_stop
}
