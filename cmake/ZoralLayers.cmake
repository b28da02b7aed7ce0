# The layer order of src/, the one copy: the build holds each folder's links to it
# (zoral_add_library) and scripts/check-layers.sh each file's includes, reading it with
# `cmake -P cmake/ZoralLayers.cmake`.
#
# ZORAL_LAYERS: the folders of src/, one row a floor, lowest first. A folder uses (includes and
# links) itself and the folders of the rows before its own; the folders of one row do not use each
# other. A new folder of src/ is one word here: in its own row, or in a row beside its peers.
set(ZORAL_LAYERS
  "platform"
  "settings promises signals plist desktop_calls"
  "base"
  "desktop"
  "ui"
  "engine"
  "shortcuts loginitems"
  "app"
  "preferences"
  "program"
  "worlds")
# desktop_calls/ declares what the program asks of the desktop, over platform/'s foundation, and
# sim/ answers it on this machine. sim/ uses platform/ and desktop_calls/ only; the desktop calls
# bring it into every program that links them (zoral::desktop_calls), and of the folders of src/
# only those that drive or draw the simulated desktop itself use it: ZORAL_SIMULATION_USERS.
set(ZORAL_DESKTOP_CALLS_IMPLEMENTATION sim)
set(ZORAL_SIMULATION_USERS worlds)
# The folders that call the desktop: they include desktop_calls/ and may link it; the rest reach
# the desktop through them.
set(ZORAL_DESKTOP_CALLS_USERS desktop ui engine shortcuts loginitems app preferences worlds)
# Inside engine/, the folders along the gesture's road, with the engine's assembly at its head: each
# includes only itself and the folders after it; of them only tooltips/ (the tooltip windows)
# includes ui/.
set(ZORAL_ENGINE_ROAD assembly input gesture resolution actions tooltips windows model)
# Inside ui/, its floors, lowest first, each including only itself and the floors before it, a
# header beside its source: the toolkit's words that need no Qt (appearances, events, layers, the
# visual-effect description, the animator, the resources' names), which include no Qt header; the
# adapters between Qt's types and those words (geometry, input events); the widgets, the words made
# of Qt (views, controls, windows, popovers, alerts, images, colours, their controllers and the
# interface descriptions that build windows of them: the headers a Part's code includes); and the
# drawings of what the system shows (the status item, its menus, the tray). The Qt-speaking helpers
# of the widgets and the system (a view's widget, an image's pixels, the painting, the style, the
# event routing) are ui/'s own, named qt_*.h: of ui/'s headers only they and qt/'s include Qt, and
# no folder but ui/ includes them or qt/.
set(ZORAL_UI_FLOORS toolkit qt widgets system)

# zoral_layer_row(<folder> <row-variable>): the row of a folder of src/, or -1.
function(zoral_layer_row folder result)
  set(row 0)
  foreach(layer IN LISTS ZORAL_LAYERS)
    string(REPLACE " " ";" folders "${layer}")
    if(folder IN_LIST folders)
      set(${result} ${row} PARENT_SCOPE)
      return()
    endif()
    math(EXPR row "${row} + 1")
  endforeach()
  set(${result} -1 PARENT_SCOPE)
endfunction()

# Run as a script, it prints the order for scripts/check-layers.sh, a line each:
#   layer <row> <folder>, implementation <folder>, users <folder...>, calls <folder...>,
#   road <step...>, floors <floor...>
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  set(lines "")
  set(row 0)
  foreach(layer IN LISTS ZORAL_LAYERS)
    string(REPLACE " " ";" folders "${layer}")
    foreach(folder IN LISTS folders)
      string(APPEND lines "layer ${row} ${folder}\n")
    endforeach()
    math(EXPR row "${row} + 1")
  endforeach()
  string(APPEND lines "implementation ${ZORAL_DESKTOP_CALLS_IMPLEMENTATION}\n")
  string(REPLACE ";" " " users "${ZORAL_SIMULATION_USERS}")
  string(APPEND lines "users ${users}\n")
  string(REPLACE ";" " " calls "${ZORAL_DESKTOP_CALLS_USERS}")
  string(APPEND lines "calls ${calls}\n")
  string(REPLACE ";" " " road "${ZORAL_ENGINE_ROAD}")
  string(REPLACE ";" " " floors "${ZORAL_UI_FLOORS}")
  string(APPEND lines "road ${road}\nfloors ${floors}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo_append "${lines}")
endif()
