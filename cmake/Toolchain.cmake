# Compiler and linker settings shared by every target: build types, warnings, sanitizers, ccache, lld,
# and the switches that keep a clean build short on a small machine.

# "CI": optimised like a release but without debug information, whose writing and linking cost a
# third of a clean build. -O1 compiles faster than -O2 and runs the tests (marker detection happens
# inside OpenCV, which is optimised either way) just as quickly.
# (CMake creates the variable empty when the build type is first seen, hence the check.)
if(NOT CMAKE_CXX_FLAGS_CI)
  set(CMAKE_CXX_FLAGS_CI "-O1 -DNDEBUG" CACHE STRING "Flags of the CI build type (no -g)" FORCE)
endif()
set(CMAKE_EXE_LINKER_FLAGS_CI "" CACHE STRING "Linker flags of the CI build type")
set(CMAKE_SHARED_LINKER_FLAGS_CI "" CACHE STRING "Linker flags of the CI build type")
set(CMAKE_STATIC_LINKER_FLAGS_CI "" CACHE STRING "Archiver flags of the CI build type")
mark_as_advanced(CMAKE_CXX_FLAGS_CI CMAKE_EXE_LINKER_FLAGS_CI CMAKE_SHARED_LINKER_FLAGS_CI
                 CMAKE_STATIC_LINKER_FLAGS_CI)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

option(WERROR "Treat compiler warnings as errors (CI turns this on)" OFF)
option(ZV_PRECOMPILED_HEADERS "Precompile the heavy system headers of each target" ON)
option(ZV_UNITY_BUILD "Compile the sources of each target in batches (unity build)" ON)
option(ZV_CCACHE "Use ccache as the compiler launcher when it is installed" ON)
option(ZV_LLD "Link with lld when it is installed" ON)
set(ZV_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")
set(SANITIZE "" CACHE STRING "Sanitizers to enable, e.g. address,undefined or thread")

# Beyond -Wall -Wextra: a class with virtual functions deleted through a base without a virtual
# destructor, an override that hides its base's other overloads, an inner name that hides an
# outer one, and a precompiled header that silently is not used.
add_compile_options(-Wall -Wextra -Wnon-virtual-dtor -Woverloaded-virtual -Wshadow -Winvalid-pch)
if(WERROR)
  add_compile_options(-Werror)
endif()
if(SANITIZE)
  add_compile_options(-fsanitize=${SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${SANITIZE})
endif()

# A shared library resolves every symbol it uses at link time, so a missing dependency shows up
# where it is made and not in whichever executable happens to load the library.
string(APPEND CMAKE_SHARED_LINKER_FLAGS " -Wl,--no-undefined")

# moc runs only on targets that declare Q_OBJECT classes (zv_automoc turns it on), and a target's
# moc step does not wait for the libraries it links to be built: none of them generates headers.
set(CMAKE_AUTOMOC OFF)
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

set(CMAKE_UNITY_BUILD_BATCH_SIZE ${ZV_UNITY_BATCH_SIZE})

# ccache, when present. Precompiled headers need the sloppiness below: ccache cannot see macros
# or time stamps hidden inside a .gch file.
find_program(CCACHE_PROGRAM ccache)
if(ZV_CCACHE AND CCACHE_PROGRAM
   AND (NOT CMAKE_CXX_COMPILER_LAUNCHER OR CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$"))
  find_program(ENV_PROGRAM env REQUIRED)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${ENV_PROGRAM}
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
endif()

# lld, when present, links an executable of this project in a tenth of the time of GNU ld: some 60
# executables and libraries a clean build, three builds a CI run.
find_program(LLD_PROGRAM ld.lld)
if(ZV_LLD AND LLD_PROGRAM)
  add_link_options(-fuse-ld=lld)
endif()
