# The layers and the directions their includes may go:
#   engine  -> nothing of ours
#   camhive -> engine            (the plug-in, camhive/plugin/)
#   App     -> engine            (app/, with the plug-in's client in app/camhive/)
#   host    -> App, camhive, engine
# Includes name the layer ("engine/core/scope.h", "app/...", "camhive/plugin/...", "host/..."). Each
# layer's target exposes an include root of its own in the build tree that holds one symlink,
# <build>/include/<layer>/<layer> -> <source>/<layer>, so a target sees its own folder and those of
# the targets it links, and an include that goes the wrong way does not compile.

# zv_layer_include_root(<target> <layer> [PUBLIC|PRIVATE]): <target> sees "<layer>/..." and, when
# PUBLIC (the default), so does everything that links it.
function(zv_layer_include_root target layer)
  set(scope PUBLIC)
  if(ARGC GREATER 2)
    set(scope ${ARGV2})
  endif()
  set(root ${CMAKE_BINARY_DIR}/include/${layer})
  if(NOT IS_SYMLINK ${root}/${layer})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${layer} ${root}/${layer} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} $<BUILD_INTERFACE:${root}>)
endfunction()

# The header a probe looks for in <layer>: the first one found, so the probe names a real file.
function(zv_layer_sample_header layer subdir out)
  file(GLOB_RECURSE headers RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${layer}/${subdir}*.h)
  if(NOT headers)
    message(FATAL_ERROR "no header under ${layer}/${subdir} to probe the include roots with")
  endif()
  list(SORT headers)
  list(GET headers 0 first)
  set(${out} ${first} PARENT_SCOPE)
endfunction()

# zv_layering_probe(<target> SEES <layers...> BLIND_TO <layers...>): a CTest (label "build") that
# compiles a file with exactly the include roots <target> gives its own sources and its users, and
# fails unless a real header of each SEES layer is found and none of each BLIND_TO layer is.
function(zv_layering_probe target)
  cmake_parse_arguments(PROBE "" "" "SEES;BLIND_TO" ${ARGN})
  if(NOT TARGET ${target})
    return()
  endif()
  set(body "// Generated: the include roots of ${target} and what they must and must not reach.\n")
  foreach(layer IN LISTS PROBE_SEES PROBE_BLIND_TO)
    # Layer names map to folders; the plug-in's headers live under camhive/plugin/.
    set(subdir "")
    if(layer STREQUAL "camhive")
      set(subdir "plugin/")
    endif()
    zv_layer_sample_header(${layer} "${subdir}" header_${layer})
  endforeach()
  foreach(layer IN LISTS PROBE_SEES)
    string(APPEND body "#if !__has_include(\"${header_${layer}}\")\n"
           "#error \"${target} cannot include ${header_${layer}} of its own or a linked layer\"\n"
           "#endif\n")
  endforeach()
  foreach(layer IN LISTS PROBE_BLIND_TO)
    string(APPEND body "#if __has_include(\"${header_${layer}}\")\n"
           "#error \"${target} can include ${header_${layer}}: an include may go the wrong way\"\n"
           "#endif\n")
  endforeach()
  string(APPEND body "int zv_layering_probe_${target} = 0;\n")
  set(source ${CMAKE_BINARY_DIR}/layering/${target}_probe.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "${body}")

  set(probe layering_probe_${target})
  add_library(${probe} OBJECT EXCLUDE_FROM_ALL ${source})
  # The probe sees what the target's own sources see: its interface plus its own include roots.
  target_link_libraries(${probe} PRIVATE ${target})
  target_include_directories(${probe} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  add_test(NAME layering_${target}
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${probe})
  # Two builds of one tree at once would trip over each other.
  set_tests_properties(layering_${target} PROPERTIES LABELS build RESOURCE_LOCK build_tree)
endfunction()

function(zv_add_layering_checks)
  zv_layering_probe(engine SEES engine BLIND_TO app camhive host)
  zv_layering_probe(camhive SEES camhive engine BLIND_TO app host)
  zv_layering_probe(App SEES app engine BLIND_TO camhive host)
  zv_layering_probe(host_lib SEES host app camhive engine)
endfunction()
