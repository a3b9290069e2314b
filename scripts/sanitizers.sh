# Sourced by tsan.sh, asan.sh, soak.sh and fuzz_smoke.sh: what the sanitizer builds share.

# The test executables that start threads (camera plug-in, channel, vision worker, QR-code
# scanner, picture loader, race files): run under ThreadSanitizer (tsan.sh) and under
# AddressSanitizer (asan.sh; among them closing the window while a race's save is held by a stuck
# disk, a use of freed memory if the save outlived the window).
threaded_tests='^(camhive_[a-z0-9_]+_tests|engine_(channel|ui)_tests|app_(vision|scan|models)_tests)$'

# configure_asan BUILD: the one AddressSanitizer + UndefinedBehaviorSanitizer build (LeakSanitizer
# included) that the threaded tests, the soak and the fuzzers' smoke runs share. With clang it is
# the fuzzing build of cmake/Fuzzing.cmake (every target also carries libFuzzer's coverage
# instrumentation, which executables without libFuzzer ignore); without clang a GCC build without
# the fuzzers. No unity batches here: every source compiles on its own, so an include it lacks
# fails the build instead of hiding behind a batch-mate. Warnings stay warnings (the CI build
# checks them with -Werror; GCC's flow analysis under AddressSanitizer reports false "may be used
# uninitialized" in the standard library). Line tables (-g1) make reports name files and lines.
configure_asan() {
  [ "${ZV_PREBUILT:-0}" = "1" ] && return 0
  local build="$1"
  local flavour=(-DSANITIZE=address,undefined)
  if command -v clang++ >/dev/null; then
    flavour=(-DCMAKE_CXX_COMPILER=clang++ -DBUILD_FUZZERS=ON)
  fi
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=CI -DCMAKE_CXX_FLAGS=-g1 \
    "${flavour[@]}" -DZV_UNITY_BUILD=OFF -DBUILD_BENCHMARKS=OFF -DWERROR=OFF >/dev/null
}

# Sanitizer options of the AddressSanitizer runs: stop at the first error, report leaks but for
# the system libraries' allocations kept for the process's life (scripts/lsan.supp).
asan_environment() {
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1}"
  export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
}

# build_targets BUILD PATTERN: builds the targets of BUILD whose names match PATTERN (and only
# what they link); prints their names. Fails when the build fails (also inside "$(...)", where
# set -e does not reach).
#
# ZV_PREBUILT=1 (test.sh sets it for the AddressSanitizer scripts once it has built what they
# run) leaves configuring and building out: the scripts then only run, and can run beside a
# build in the same folder.
build_targets() {
  local targets
  targets=$(ninja -C "$1" -t targets all | sed 's/:.*//' | grep -E "$2" | sort -u || true)
  [ -n "$targets" ] || return 0
  if [ "${ZV_PREBUILT:-0}" != "1" ]; then
    ninja -C "$1" $targets >&2 || return 1
  fi
  echo "$targets"
}
