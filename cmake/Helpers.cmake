# Helpers every folder's CMakeLists.txt uses: moc where it is needed, precompiled headers, unity
# batches, test and benchmark registration.

# Most of a translation unit's time goes into parsing Qt and the standard library; these are
# compiled once per target (or once for all tests) instead of once per file.
set(ZV_STD_PCH_HEADERS
  <algorithm> <chrono> <cmath> <cstdint> <functional> <map> <memory> <mutex> <optional> <string>
  <utility> <vector>)
set(ZV_QT_PCH_HEADERS
  <QByteArray> <QColor> <QCoreApplication> <QFont> <QFontMetricsF> <QGraphicsObject>
  <QGraphicsScene> <QGraphicsView> <QImage> <QJsonArray> <QJsonDocument> <QJsonObject> <QList>
  <QObject> <QPainter> <QString> <QStringList> <QUrl>)

# The libraries' one precompiled header (engine, App, host), owned by a target of its own: GCC
# takes a precompiled header only where every macro defined when it was made is defined the same,
# so the owner defines no more than what each user defines too (Qt's module macros of Core, Gui
# and Widgets, and the build type's).
add_library(zv_lib_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch_owner.cpp)
target_link_libraries(zv_lib_pch PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets)
if(ZV_PRECOMPILED_HEADERS)
  target_precompile_headers(zv_lib_pch PRIVATE ${ZV_QT_PCH_HEADERS} ${ZV_STD_PCH_HEADERS})
endif()

# zv_automoc(<target>): run moc for <target> when one of its sources declares a Q_OBJECT, Q_GADGET
# or Q_NAMESPACE. Decided when CMake runs: a target that gains its first such class needs a re-run
# of cmake (new files re-run it by themselves through the source globs).
function(zv_automoc target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    if(NOT IS_ABSOLUTE ${source})
      set(source ${source_dir}/${source})
    endif()
    if(NOT source MATCHES "\\.(h|cpp)$" OR NOT EXISTS ${source})
      continue()
    endif()
    file(STRINGS ${source} qt_meta REGEX "^[ \t]*Q_(OBJECT|GADGET|NAMESPACE)([^A-Za-z0-9_]|$)" LIMIT_COUNT 1)
    if(qt_meta)
      set_target_properties(${target} PROPERTIES AUTOMOC ON)
      return()
    endif()
  endforeach()
endfunction()

# zv_speed_up(<target> [PCH <headers...>] [REUSE_PCH <owner>]): precompiled headers (its own, or
# those of <owner>, whose compile flags must match) and unity batches for <target>.
function(zv_speed_up target)
  cmake_parse_arguments(SPEED "" "REUSE_PCH" "PCH" ${ARGN})
  if(ZV_PRECOMPILED_HEADERS)
    if(SPEED_REUSE_PCH)
      target_precompile_headers(${target} REUSE_FROM ${SPEED_REUSE_PCH})
    elseif(SPEED_PCH)
      target_precompile_headers(${target} PRIVATE ${SPEED_PCH})
    endif()
  endif()
  if(ZV_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
    # In a batch a source file is an included file, so a class it defines with a member of an
    # anonymous-namespace type (a private Impl, say) would be reported as if it sat in a header.
    # (GCC's warning; clang has no such option.)
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# zv_add_test_executable(<target> <label> SOURCES <files...> LIBS <libs...> [NO_MAIN]): a GoogleTest
# executable with the shared test setup and precompiled header, registered in CTest under <label>.
function(zv_add_test_executable target label)
  cmake_parse_arguments(TEST "NO_MAIN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${TEST_SOURCES})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_link_libraries(${target} PRIVATE ${TEST_LIBS} zv_test_common)
  if(NOT TEST_NO_MAIN)
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
  endif()
  zv_automoc(${target})
  zv_speed_up(${target} REUSE_PCH zv_test_pch)
  zv_register_test(${target} ${label})
endfunction()

# zv_add_test_dir(<dir> <label> <libs...>): every sub-folder of <dir> holding .cpp files becomes one
# GoogleTest executable "<label>_<sub>_tests", registered in CTest with <label>, run headless.
function(zv_add_test_dir dir label)
  file(GLOB subdirs LIST_DIRECTORIES true ${dir}/*)
  foreach(sub ${subdirs})
    if(NOT IS_DIRECTORY ${sub})
      continue()
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${sub}/*.cpp)
    if(NOT sources)
      continue()
    endif()
    get_filename_component(name ${sub} NAME)
    set(target ${label}_${name}_tests)
    zv_add_test_executable(${target} ${label} SOURCES ${sources} LIBS ${ARGN})
    target_include_directories(${target} PRIVATE ${sub})
  endforeach()
endfunction()

# zv_test_environment(<test> <name>): headless Qt, and a home folder of the test's own
# (<build>/test-homes/<name>), so that tests run side by side (ctest -j) never share the files the
# application keeps under the user's folders (race records, caches, logs); the caches of the
# system's libraries (fonts, media plug-ins) stay shared in <build>/test-homes/.cache.
function(zv_test_environment test name)
  set(home ${CMAKE_BINARY_DIR}/test-homes/${name})
  file(MAKE_DIRECTORY ${home} ${CMAKE_BINARY_DIR}/test-homes/.cache)
  set_tests_properties(${test} PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;ZV_TEST=1;HOME=${home};XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-homes/.cache")
endfunction()

# zv_register_test(<target> <label>): one CTest entry per executable, headless Qt.
function(zv_register_test target label)
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES LABELS ${label} TIMEOUT 600)
  zv_test_environment(${target} ${target})
endfunction()
