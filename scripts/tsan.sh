#!/usr/bin/env bash
# Builds the engine and the camera plug-in with ThreadSanitizer and runs the plug-in's tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TSAN_BUILD_DIR:-$root/build-tsan}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=thread \
  -DBUILD_BENCHMARKS=OFF >/dev/null
targets=$(ninja -C "$build" -t targets all | grep -oE '^(camhive_[a-z0-9_]+_tests|engine_channel_tests)' | sort -u)
[ -n "$targets" ] || { echo "no camera plug-in tests to run under ThreadSanitizer"; exit 0; }
ninja -C "$build" $targets
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1}"
ctest --test-dir "$build" --output-on-failure -R '^(camhive_|engine_channel_tests)' --timeout 900
