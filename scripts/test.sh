#!/usr/bin/env bash
# Sets up everything, checks formatting, builds, and runs every test: all CTest labels (build,
# engine, app, camhive, integration, e2e, bench) headless, three at a time; then the tests that
# start threads (camera plug-in, channel, vision worker, QR-code scanner, picture loader, race
# files) again under ThreadSanitizer (build-tsan/), and under AddressSanitizer, LeakSanitizer and
# UBSan in one sanitizer build (build-asan/, without unity batches, so a missing include fails
# there) that also runs the soak (two virtual hours, beside the others) and, when clang is
# installed, the fuzzers' smoke runs. WERROR=ON (as CI sets it) turns compiler warnings into errors. SKIP_TSAN=1, SKIP_ASAN=1,
# SKIP_SOAK=1 and SKIP_FUZZ=1 leave those steps out.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-ci}"
. "$root/scripts/sanitizers.sh"

"$root/scripts/setup.sh"
"$root/scripts/check_format.sh"

# Media and font caches (and ccache) need a writable home and runtime folder, also in CI.
export HOME="${HOME:-$(mktemp -d)}"
[ -w "$HOME" ] || export HOME="$(mktemp -d)"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR" 2>/dev/null || true
export QT_QPA_PLATFORM=offscreen

# The CI build type: optimised, without debug information (see cmake/Toolchain.cmake).
BUILD_DIR="$build" "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=CI -DWERROR="${WERROR:-OFF}"
# Three tests at a time on two cores: the integration tests spend much of their time waiting for
# the stand-in's real network answers and time-outs, and a third test keeps the cores busy
# meanwhile. Each test executable has a home folder of its own (tests/CMakeLists.txt); the
# longest start first.
ctest --test-dir "$build" --output-on-failure --timeout 600 -j3

# The soak runs on one core for minutes: it starts as soon as its AddressSanitizer build is
# there, and the rest (the sanitizer builds of the threaded tests and the fuzzers, the
# ThreadSanitizer run, the AddressSanitizer runs) goes on beside it; its output comes at the end.
# The AddressSanitizer scripts then only run what is built here (ZV_PREBUILT=1).
asan_build="${ASAN_BUILD_DIR:-$root/build-asan}"
asan_rest=()
[ "${SKIP_ASAN:-0}" != "1" ] && asan_rest+=("$threaded_tests")
[ "${SKIP_FUZZ:-0}" != "1" ] && asan_rest+=('^fuzz_[a-z0-9_]+$')
if [ "${SKIP_SOAK:-0}" != "1" ] || [ ${#asan_rest[@]} -gt 0 ]; then
  configure_asan "$asan_build"
fi

failed=()
soak_pid=""
if [ "${SKIP_SOAK:-0}" != "1" ]; then
  build_targets "$asan_build" '^e2e_soak_tests$' >/dev/null
  soak_log="$asan_build/soak.log"
  ZV_PREBUILT=1 "$root/scripts/soak.sh" >"$soak_log" 2>&1 &
  soak_pid=$!
  trap '[ -n "$soak_pid" ] && kill "$soak_pid" 2>/dev/null' EXIT
fi
if [ ${#asan_rest[@]} -gt 0 ]; then
  build_targets "$asan_build" "$(IFS='|'; echo "${asan_rest[*]}")" >/dev/null
fi
if [ "${SKIP_TSAN:-0}" != "1" ]; then
  "$root/scripts/tsan.sh" || failed+=("ThreadSanitizer tests")
fi
if [ "${SKIP_ASAN:-0}" != "1" ]; then
  ZV_PREBUILT=1 "$root/scripts/asan.sh" || failed+=("AddressSanitizer tests")
fi
if [ "${SKIP_FUZZ:-0}" != "1" ]; then
  ZV_PREBUILT=1 "$root/scripts/fuzz_smoke.sh" || failed+=("fuzz smoke runs")
fi
if [ -n "$soak_pid" ]; then
  wait "$soak_pid" || failed+=("soak")
  soak_pid=""
  echo "---- soak ($soak_log)"
  cat "$soak_log"
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}"
  exit 1
fi
