#!/usr/bin/env bash
# The tests that start threads (scripts/sanitizers.sh names them) under AddressSanitizer,
# LeakSanitizer and UBSan, in the one sanitizer build the soak (soak.sh) and the fuzzers' smoke
# runs (fuzz_smoke.sh) share: build-asan/ (or $ASAN_BUILD_DIR), compiled without unity batches.
# Only those executables and what they link are compiled.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ASAN_BUILD_DIR:-$root/build-asan}"
. "$root/scripts/sanitizers.sh"
configure_asan "$build"
targets=$(build_targets "$build" "$threaded_tests")
[ -n "$targets" ] || { echo "no tests to run under AddressSanitizer"; exit 0; }
asan_environment
ctest --test-dir "$build" --output-on-failure -R "$threaded_tests" -j2 --timeout 900
