#!/usr/bin/env bash
# The event-day soak (tests/e2e/soak) under AddressSanitizer, LeakSanitizer and UBSan: builds only
# the soak executable and the models' tests (app_models_tests) and what they link, runs the
# models' tests once, then the soak for HOURS of virtual time (default 2, what
# CI runs; the whole event day is `scripts/soak.sh 12`, a few minutes of real time). It prints the
# screens alive, scheduled tasks, event subscriptions and heap in use for every virtual hour and
# fails when any grows past its bound, or when the sanitizers report an error or a leak.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ASAN_BUILD_DIR:-$root/build-asan}"
hours="${1:-2}"
# CI build type plus line tables, so that a report names files and lines. Warnings stay warnings
# here: under AddressSanitizer GCC's flow analysis reports false "may be used uninitialized" in
# the standard library (std::regex); the CI build checks our warnings with -Werror.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=CI -DCMAKE_CXX_FLAGS=-g1 \
  -DSANITIZE=address,undefined -DBUILD_BENCHMARKS=OFF -DWERROR=OFF >/dev/null
ninja -C "$build" e2e_soak_tests app_models_tests
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/e2e/soak/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
# The models' tests (app_models_tests) under the same sanitizers, among them closing the window
# while a race's save is held by a stuck disk (a use of freed memory if the save outlived it).
QT_QPA_PLATFORM=offscreen "$build/bin/app_models_tests"
QT_QPA_PLATFORM=offscreen "$build/bin/e2e_soak_tests" --hours "$hours"
