# Compiler settings shared by every target, and the helpers that declare the
# project's libraries and test binaries.

include(${CMAKE_CURRENT_LIST_DIR}/ZoralLayers.cmake)

add_library(zoral_options INTERFACE)
target_compile_options(zoral_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
  -Wnull-dereference -Wimplicit-fallthrough -Wformat=2 -Wsuggest-override
  # clang checks the lock annotations of platform/thread_safety.h.
  $<$<CXX_COMPILER_ID:Clang>:-Wthread-safety>
  # Designated initialisers may leave members to their default initialisers.
  -Wno-missing-field-initializers
  # g++ 12's optimiser reports uninitialised optionals and overlapping string
  # copies inside the standard library that cannot happen; debug builds keep
  # both warnings.
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-maybe-uninitialized -Wno-restrict>)
if(ZORAL_WERROR)
  target_compile_options(zoral_options INTERFACE -Werror)
endif()
# Link with lld where the compiler can: a test binary with its line tables links several times
# faster than with the default linker, and the builds link some fifty programs.
#
# But not what an optimising g++ compiled. It leaves an empty frame description for a function
# whose cold part is empty, at the address where the next function's cold part starts; lld 14 keeps
# one entry an address in the unwinder's table (.eh_frame_hdr), the empty one, so the unwinder
# cannot find the cold part's own and an exception thrown through it aborts the process. The
# system's linker drops empty descriptions. Optimised builds carry no debug information, so their
# links take no longer with it. scripts/check-unwind-tables.sh (the test Build.UnwindTables)
# checks every program a build links.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld ZORAL_LINKS_WITH_LLD)
if(ZORAL_LINKS_WITH_LLD)
  add_link_options("$<$<OR:$<NOT:$<CXX_COMPILER_ID:GNU>>,$<CONFIG:Debug>>:-fuse-ld=lld>")
endif()
# A unity build (CI's builds) compiles a target's files together as one source; g++
# then takes each file's own anonymous types for a header's and warns of every class that holds one.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(zoral_options INTERFACE -Wno-subobject-linkage)
endif()
# The fuzzers run under both sanitizers too. Undefined behaviour stops the program, so a test or a
# fuzzer that meets it fails instead of printing a line and exiting 0.
if(ZORAL_SANITIZE OR ZORAL_FUZZ)
  target_compile_options(zoral_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(zoral_options INTERFACE -fsanitize=address,undefined)
endif()
# zoral_fuzzing: the coverage the fuzzers steer by, for the code they run (the libraries, the world
# script and the fuzzers' own files), and, in a debug build, a light optimisation of that code: unoptimised, the
# fuzzers run from 2 to 45 times fewer inputs in their seconds; at -O1 they run nearly as many as
# fully optimised, for 2 % more compiling. The tests link the same libraries and compile as without
# it, so one build serves both the sanitizer run and the fuzzers. (Test files are left out on
# purpose too: clang 14 cannot assemble some of their coroutines instrumented this way with line
# tables.)
add_library(zoral_fuzzing INTERFACE)
if(ZORAL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz build needs clang (CXX=clang++)")
  endif()
  target_compile_options(zoral_fuzzing INTERFACE -fsanitize=fuzzer-no-link $<$<CONFIG:Debug>:-O1>)
endif()

# zoral_add_library(<folder> DEPS <targets...>)
# One library per folder of src/: every .cpp file of the folder and its subfolders, public headers
# included as "<folder>/<file>.h".
#
# Each library exports its own folder only, through an include directory of the build tree that
# holds one link, <folder> -> src/<folder>. So a file sees the headers of its own folder and of
# the libraries it links (the folders below it), and an include that runs up the layer order does
# not compile; scripts/check-layers.sh holds the order inside a folder. A folder links only the
# folders of src/ that cmake/ZoralLayers.cmake puts below it.
function(zoral_add_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  zoral_check_layer(${folder} ${ARG_DEPS})
  set(include_root ${PROJECT_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${include_root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_root}/${folder} SYMBOLIC)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(zoral_${folder} STATIC ${sources})
    target_include_directories(zoral_${folder} PUBLIC ${include_root})
    target_link_libraries(zoral_${folder} PUBLIC ${ARG_DEPS} PRIVATE zoral_options zoral_fuzzing)
  else()
    # A folder of headers only.
    add_library(zoral_${folder} INTERFACE)
    target_include_directories(zoral_${folder} INTERFACE ${include_root})
    target_link_libraries(zoral_${folder} INTERFACE ${ARG_DEPS})
  endif()
  add_library(zoral::${folder} ALIAS zoral_${folder})
endfunction()

# zoral_check_layer(<folder> <deps...>): stops the configuration where a folder of src/ has no
# place in the layer order or links a folder that does not sit below it.
function(zoral_check_layer folder)
  set(where "cmake/ZoralLayers.cmake")
  if(folder STREQUAL ZORAL_DESKTOP_CALLS_IMPLEMENTATION)
    # It uses platform/ and the desktop calls it answers, and nothing else.
    foreach(dep IN LISTS ARGN)
      if(dep MATCHES "^zoral::" AND NOT dep MATCHES "^zoral::(platform|desktop_calls)$")
        message(FATAL_ERROR "src/${folder}/ may not link ${dep}: it uses platform/ and "
                            "desktop_calls/ alone (${where})")
      endif()
    endforeach()
    return()
  else()
    zoral_layer_row(${folder} row)
    if(row LESS 0)
      message(FATAL_ERROR "src/${folder}/ has no place in the layer order (${where})")
    endif()
  endif()
  foreach(dep IN LISTS ARGN)
    if(NOT dep MATCHES "^zoral::(.+)$")
      continue()
    endif()
    set(used ${CMAKE_MATCH_1})
    if(used STREQUAL "desktop_calls" AND NOT folder IN_LIST ZORAL_DESKTOP_CALLS_USERS)
      message(FATAL_ERROR "src/${folder}/ may not link the desktop calls: only "
                          "ZORAL_DESKTOP_CALLS_USERS do, and the rest reach the desktop through "
                          "them (${where})")
    endif()
    if(used STREQUAL ZORAL_DESKTOP_CALLS_IMPLEMENTATION)
      if(folder IN_LIST ZORAL_SIMULATION_USERS)
        continue()
      endif()
      message(FATAL_ERROR "src/${folder}/ links ${used}/: link zoral::desktop_calls, which brings "
                          "it, or name the folder among ZORAL_SIMULATION_USERS (${where})")
    endif()
    zoral_layer_row(${used} used_row)
    if(used_row LESS 0 OR NOT used_row LESS row)
      message(FATAL_ERROR "src/${folder}/ may not link ${used}/: it does not sit below it in the "
                          "layer order (${where})")
    endif()
  endforeach()
endfunction()

# zoral_add_test(<folder> DEPS <targets...> [ENVIRONMENT <NAME=value...>] [PICTURES <filter>])
# One GoogleTest binary per folder of tests/ (subfolders included), labelled with the folder's name,
# each test run with the environment given. The tests that PICTURES names (a GoogleTest filter)
# only draw pictures for a person to look at: they carry the label "screenshot" in place of the
# folder's, so that they are not counted as checks (ctest -LE screenshot runs the checks alone).
function(zoral_add_test folder)
  cmake_parse_arguments(ARG "" "PICTURES" "DEPS;ENVIRONMENT" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${folder}_tests ${sources})
  target_link_libraries(${folder}_tests PRIVATE ${ARG_DEPS} zoral_test_support
                        GTest::gmock zoral_options)
  set(properties LABELS ${folder})
  # One label only: the discovery flattens a list of labels into properties.
  set(picture_properties LABELS screenshot)
  if(ARG_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
    list(APPEND picture_properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  # A parameterised case is named by its suite's name generator alone: the printout of its value
  # (for most of them a pointer or a dump of bytes) would make names that change at every listing.
  if(ARG_PICTURES)
    set(checks_filter "-${ARG_PICTURES}")
    gtest_discover_tests(${folder}_tests
      TEST_FILTER ${ARG_PICTURES}
      NO_PRETTY_VALUES
      PROPERTIES ${picture_properties}
      DISCOVERY_TIMEOUT 60
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  else()
    set(checks_filter "*")
  endif()
  gtest_discover_tests(${folder}_tests
    TEST_FILTER ${checks_filter}
    NO_PRETTY_VALUES
    PROPERTIES ${properties}
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
