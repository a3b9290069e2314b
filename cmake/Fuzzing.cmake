# The fuzzing build (-DBUILD_FUZZERS=ON, clang): every target is compiled with libFuzzer's
# coverage instrumentation and AddressSanitizer + UndefinedBehaviorSanitizer, so the application
# code the fuzzers call (engine, App) guides the fuzzer and is checked, not only the fuzzers'
# own files. Use a build folder of its own for it. The targets are in fuzz/.
#
# FUZZ_SANITIZERS=undefined leaves AddressSanitizer out: a service target runs some seven times
# the inputs per second, for long runs whose grown corpus is then replayed through an
# AddressSanitizer build (fuzz/run_long.sh does both).
if(NOT BUILD_FUZZERS)
  return()
endif()
set(FUZZ_SANITIZERS "address,undefined" CACHE STRING "Sanitizers of the fuzzing build")
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "BUILD_FUZZERS needs clang: configure with CC=clang CXX=clang++")
endif()

add_compile_options(-fsanitize=fuzzer-no-link,${FUZZ_SANITIZERS} -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=${FUZZ_SANITIZERS})
# clang links the sanitizer runtimes into executables only; a shared library leaves their symbols
# to the executable that loads it, so it cannot insist on resolving every symbol itself.
string(REPLACE " -Wl,--no-undefined" "" CMAKE_SHARED_LINKER_FLAGS "${CMAKE_SHARED_LINKER_FLAGS}")
