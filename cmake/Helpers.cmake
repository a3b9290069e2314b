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
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${sub})
    target_compile_definitions(${target} PRIVATE
      ZV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ZV_BINARY_DIR="${CMAKE_BINARY_DIR}")
    zv_register_test(${target} ${label})
  endforeach()
endfunction()

# zv_register_test(<target> <label>): one CTest entry per executable, headless Qt.
function(zv_register_test target label)
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES
    LABELS ${label}
    TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZV_TEST=1")
endfunction()
