# The floor plan inside app/: every folder ("room") has a floor, and an include may only go to a
# room on a lower floor (or its own). A cycle between rooms cannot pass this: one of its arrows
# runs up. Lowest first:
#   json                    reading service fields (format errors, field helpers, decimal text)
#   vision                  marker detection on frames
#   models/vos              the records
#   state                   the application context and the values it holds
#   camhive                 the camera plug-in's client
#   managers                service client, events, sounds, navigation
#   ui                      the view kit every screen and the untils views are built from
#   untils                  the shared operations and dialog cards (MyConsts, toasts, pictures)
#   models                  DataModel's fetches, the race record and files
#   controllers             the bottom bar's board selection
#   pages/parts ...         board rows, match rows, camera page components
#   pages                   the screens
#   .                       MyApp and the route table
set(ZV_APP_FLOORS
    json vision models/vos state camhive managers ui untils models controllers pages/parts
    pages/parts/matchParts pages/parts/cam pages/bottomBar pages .)

# zv_app_folder_order_test(): a CTest (label "build") that runs this file as a script over app/;
# and a second one that plants a wrong include and passes only when the check names it.
function(zv_app_folder_order_test)
  set(script ${CMAKE_SOURCE_DIR}/cmake/AppFolderOrder.cmake)
  add_test(NAME app_folder_order
           COMMAND ${CMAKE_COMMAND} -DAPP_DIR=${CMAKE_SOURCE_DIR}/app -P ${script})
  set_tests_properties(app_folder_order PROPERTIES LABELS build)
  add_test(NAME app_folder_order_catches_a_wrong_include
           COMMAND ${CMAKE_COMMAND} -DAPP_DIR=${CMAKE_SOURCE_DIR}/app
                   "-DPLANT=state/app_context.h>app/pages/cam_page.h" -P ${script})
  set_tests_properties(
    app_folder_order_catches_a_wrong_include
    PROPERTIES LABELS build PASS_REGULAR_EXPRESSION
               "app/state/app_context.h includes app/pages/cam_page.h: floor state .* below pages")
endfunction()

if(NOT CMAKE_SCRIPT_MODE_FILE)
  return()
endif()

# Script mode: cmake -DAPP_DIR=<app> [-DPLANT=<file>><included>] -P AppFolderOrder.cmake
if(NOT APP_DIR)
  message(FATAL_ERROR "APP_DIR is not set")
endif()

function(floor_of folder out)
  list(FIND ZV_APP_FLOORS "${folder}" index)
  set(${out} ${index} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE ${APP_DIR} ${APP_DIR}/*.h ${APP_DIR}/*.cpp)
set(arrows "")
foreach(source IN LISTS sources)
  file(STRINGS ${APP_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"app/")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE ".*\"(app/[^\"]+)\".*" "\\1" included "${line}")
    list(APPEND arrows "${source}>${included}")
  endforeach()
endforeach()
if(PLANT)
  list(APPEND arrows "${PLANT}")
endif()

set(faults "")
set(unplaced "")
foreach(arrow IN LISTS arrows)
  string(REPLACE ">" ";" parts "${arrow}")
  list(GET parts 0 source)
  list(GET parts 1 included)
  get_filename_component(from "${source}" DIRECTORY)
  string(REGEX REPLACE "^app/" "" target "${included}")
  get_filename_component(to "${target}" DIRECTORY)
  if(from STREQUAL "")
    set(from ".")
  endif()
  if(to STREQUAL "")
    set(to ".")
  endif()
  floor_of("${from}" from_floor)
  floor_of("${to}" to_floor)
  if(from_floor EQUAL -1)
    list(APPEND unplaced "${from}")
  elseif(to_floor EQUAL -1)
    list(APPEND unplaced "${to}")
  elseif(to_floor GREATER from_floor)
    list(APPEND faults "app/${source} includes ${included}: floor ${from} lies below ${to}")
  endif()
endforeach()

list(REMOVE_DUPLICATES unplaced)
foreach(folder IN LISTS unplaced)
  message("app/${folder} has no floor: add it to ZV_APP_FLOORS in cmake/AppFolderOrder.cmake")
endforeach()
foreach(fault IN LISTS faults)
  message("${fault}")
endforeach()
list(LENGTH arrows count)
if(faults OR unplaced)
  message(FATAL_ERROR "app/ folder order broken (${count} includes checked)")
endif()
message("app/ folder order holds (${count} includes checked)")
