#!/usr/bin/env bash
# Fails when a file of src/ includes a folder that its layer may not use. The order is
# cmake/ZoralLayers.cmake's, the one the build holds the folders' links to: a folder includes only
# itself and the folders of the rows before its own; sim/ includes platform/ and the desktop calls
# it answers only, and only the simulation's users include it. The desktop calls (desktop_calls/)
# are included only by the folders that call the desktop. Inside engine/ the folders follow the
# gesture's road, each including only itself and the folders after it, and only tooltips/ includes
# ui/. Inside ui/ the floors (toolkit, qt, widgets, system) each include only themselves and the
# floors before them; the toolkit's files include no Qt header; a header of ui/ that includes one is
# an adapter of qt/ or a Qt-speaking helper named qt_*.h, and no folder but ui/ includes either.
#
# Usage: scripts/check-layers.sh [root]   (root defaults to the repository)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

order=$(cmake -P cmake/ZoralLayers.cmake)

find src -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
  xargs -0 -r grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*("[^"/]+/|<Q)' /dev/null |
  awk -v order="$order" '
    BEGIN {
      n = split(order, lines, "\n")
      for (i = 1; i <= n; i++) {
        m = split(lines[i], words, " ")
        if (words[1] == "layer") { row[words[3]] = words[2] + 0 }
        else if (words[1] == "implementation") { implementation = words[2] }
        else if (words[1] == "users") { for (j = 2; j <= m; j++) users[words[j]] = 1 }
        else if (words[1] == "calls") { for (j = 2; j <= m; j++) callers[words[j]] = 1 }
        else if (words[1] == "road") { for (j = 2; j <= m; j++) rank[words[j]] = j }
        else if (words[1] == "floors") { for (j = 2; j <= m; j++) floor[words[j]] = j }
      }
      for (f in row) {
        known[f] = 1
        for (g in row) if (f == g || row[g] < row[f]) allowed[f, g] = 1
      }
      known[implementation] = 1
      allowed[implementation, implementation] = 1
      allowed[implementation, "platform"] = 1
      allowed[implementation, "desktop_calls"] = 1
      callers[implementation] = 1
      callers["desktop_calls"] = 1
      for (f in users) allowed[f, implementation] = 1
      faults = 0
    }
    function fault(message) { printf "%s:%s: %s\n", file, line, message; faults++ }
    {
      # file:line:#include "folder/..." or <Q...>
      first = index($0, ":"); file = substr($0, 1, first - 1); rest = substr($0, first + 1)
      second = index(rest, ":"); line = substr(rest, 1, second - 1); text = substr(rest, second + 1)
      split(file, path, "/"); from = path[2]
      if (!(from in known)) {
        fault(sprintf("src/%s/ has no place in the layer order (cmake/ZoralLayers.cmake)", from)); next
      }
      fromFloor = ""
      if (from == "ui") {
        fromFloor = path[3]
        if (!(fromFloor in floor) || path[4] == "") {
          fault(sprintf("%s has no floor of ui/ (cmake/ZoralLayers.cmake)", file)); next
        }
      }
      if (match(text, /<Q[^>]*>/)) {
        qtHeader = substr(text, RSTART, RLENGTH)
        if (fromFloor == "toolkit")
          fault(sprintf("the toolkit'"'"'s words include no Qt header (%s): that is qt/'"'"'s and widgets/'"'"'s", qtHeader))
        else if (fromFloor != "" && fromFloor != "qt" && file ~ /\.h$/ && path[4] !~ /^qt_/)
          fault(sprintf("%s includes a Qt header (%s): only qt/'"'"'s adapters and the helpers named qt_*.h speak Qt in a header of ui/", file, qtHeader))
        next
      }
      match(text, /"[^"]+"/); target = substr(text, RSTART + 1, RLENGTH - 2)
      split(target, include, "/"); to = include[1]
      if (!(to in known)) next  # a header of a library outside src/
      if (!((from, to) in allowed)) {
        fault(sprintf("%s/ may not include %s/ (\"%s\"): it sits above it in the layer order", from, to, target)); next
      }
      if (to == "desktop_calls" && !(from in callers)) {
        fault(sprintf("%s/ may not include the desktop call \"%s\": it reaches the desktop through the folders ZORAL_DESKTOP_CALLS_USERS names", from, target)); next
      }
      if (to == "ui" && from != "ui" && (include[2] == "qt" || include[3] ~ /^qt_/)) {
        fault(sprintf("%s/ may not include \"%s\": only ui/ speaks Qt", from, target)); next
      }
      if (from == "ui" && to == "ui" && (include[2] in floor) && floor[include[2]] > floor[fromFloor]) {
        fault(sprintf("ui/%s/ may not include ui/%s/ (\"%s\"): it sits above it among ui/'"'"'s floors", fromFloor, include[2], target)); next
      }
      if (from == "engine" && path[3] in rank) {
        fromStep = path[3]
        if (to == "ui" && fromStep != "tooltips") {
          fault(sprintf("engine/%s/ may not include ui/ (\"%s\"): only the tooltip windows use it", fromStep, target)); next
        }
        if (to == "engine") {
          toStep = include[2]
          if ((toStep in rank) && rank[toStep] < rank[fromStep]) {
            fault(sprintf("engine/%s/ may not include engine/%s/ (\"%s\"): it runs back up the gesture'"'"'s road", fromStep, toStep, target)); next
          }
        }
      }
    }
    END {
      if (faults > 0) { printf "Layer order: %d include(s) out of order\n", faults; exit 1 }
      print "Layer order: ok"
    }'
