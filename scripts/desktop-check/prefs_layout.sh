# The preferences window as a person sizes it (Xvfb with openbox and a panel that keeps its strip of
# the screen), once light and once dark.
#
# The window is made as small as it goes (the window manager holds it to its least size: 300 x 150
# of content under the 52 points of title bar and toolbar), 530 x 346 and 1070 x 724, with a
# screenshot of the General and the Windows tab at each; the zoom button makes it the screen's
# work area (never over the panel), and a second click puts it back; the minimise button iconifies
# it. That nothing overlaps and no wrapped line is cut is the layout tests' to say (they measure
# every control and every text at these sizes); here the screenshots show it.

# prefs_size NAME W H: asks the window manager for the size; waits until the window has it (or
# holds it at its least size, for a smaller one).
prefs_size() {
  local name=$1 width=$2 height=$3 got_w got_h
  xdotool windowsize "$prefs_id" "$width" "$height"
  sized() {
    read -r _ _ got_w got_h < <(prefs_geometry)
    ((got_w == (width > 300 ? width : 300) && got_h == (height > 202 ? height : 202)))
  }
  poll 10 sized || fail "$name: the window is $got_w x $got_h, not $width x $height"
  read -r wx wy < <(window_origin)
}

# prefs_tabs NAME: screenshots of the General and the Windows tab (sidebar rows 0 and 1).
prefs_tabs() {
  local name=$1 row
  for row in 0 1; do
    xdotool mousemove $((wx + 64)) $((wy + 70 + 36 * row)) click 1
    settled "$name-tab$row"
  done
}

prefs_layout_pass() {
  local a=$1
  local name=layout-$a
  prefs_start "$name" "$a" || return
  prefs_size "$name" 100 100
  prefs_tabs "$name-01-smallest"
  prefs_size "$name" 530 346
  prefs_tabs "$name-02-530x346"
  prefs_size "$name" 1070 724
  prefs_tabs "$name-03-1070x724"

  # Zoom: the work area, then back.
  local before area ax ay aw ah x y w h
  before=$(prefs_geometry)
  read -r ax ay aw ah < <(work_area)
  xdotool mousemove $((wx + 60)) $((wy + 26)) click 1
  poll 10 eval '[[ $(prefs_geometry) != "$before" ]]' || fail "$name: the zoom button does nothing"
  settled "$name-04-zoomed"
  read -r x y w h < <(prefs_geometry)
  echo "desktop-check: $name zoomed to $x,$y ${w}x$h in the work area $ax,$ay ${aw}x$ah"
  ((x >= ax && y >= ay && x + w <= ax + aw && y + h <= ay + ah)) ||
    fail "$name: the zoomed window ($x,$y ${w}x$h) leaves the work area ($ax,$ay ${aw}x$ah)"
  ((w * h * 10 >= aw * ah * 8)) || fail "$name: the zoomed window takes little of the work area"
  xdotool mousemove $((x + 60)) $((y + 26)) click 1
  poll 10 eval '[[ $(prefs_geometry) == "$before" ]]' ||
    fail "$name: a second click on the zoom button does not put the window back"

  # Minimise: the window manager iconifies it.
  read -r wx wy < <(window_origin)
  xdotool mousemove $((wx + 40)) $((wy + 26)) click 1
  iconic() { xprop -id "$prefs_id" WM_STATE | grep -q 'window state: Iconic'; }
  poll 10 iconic || fail "$name: the minimise button does not iconify the window"
  xwininfo -id "$prefs_id" | grep -q IsUnMapped || fail "$name: the minimised window stays mapped"
  shot "$name-05-minimised"
  flag quit
  program_ended "$name"
}

check_prefs_layout() {
  display_start --wm || return
  # A panel along the top that keeps its strip: the work area starts below it.
  desktop_helper trayer --edge top --align right --widthtype request --height 24 \
    --transparent false --SetDockType true --SetPartialStrut true
  poll 10 eval '[[ $(work_area | cut -d" " -f2) == 24 ]]' || fail "the panel takes no strip"
  prefs_layout_pass light
  program_kill
  prefs_layout_pass dark
  program_kill
  display_stop
}
