#!/usr/bin/env bash
# Builds the camera plug-in's tests and the channel tests under ThreadSanitizer, and runs them.
# Only those executables and what they link are compiled: not App, the host, the stand-in or the
# benchmarks.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TSAN_BUILD_DIR:-$root/build-tsan}"
# CI build type plus line tables, so that a race report names files and lines.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=CI -DCMAKE_CXX_FLAGS=-g1 \
  -DSANITIZE=thread -DBUILD_BENCHMARKS=OFF -DWERROR="${WERROR:-OFF}" >/dev/null
pattern='^(camhive_[a-z0-9_]+_tests|engine_channel_tests)$'
targets=$(ninja -C "$build" -t targets all | sed 's/:.*//' | grep -E "$pattern" | sort -u)
[ -n "$targets" ] || { echo "no camera plug-in tests to run under ThreadSanitizer"; exit 0; }
ninja -C "$build" $targets
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1}"
ctest --test-dir "$build" --output-on-failure -R "$pattern" --timeout 900
