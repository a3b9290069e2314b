#!/usr/bin/env bash
# Sets up everything, checks formatting, builds, and runs every test: all CTest labels (build,
# engine, app, camhive, integration, e2e, bench) headless, two at a time; then the tests that start
# threads (camera plug-in, channel, vision worker, QR-code scanner, picture loader, race files)
# again under ThreadSanitizer (build-tsan/), and under AddressSanitizer, LeakSanitizer and UBSan
# in one sanitizer build (build-asan/, without unity batches, so a missing include fails there)
# that also runs the soak (two virtual hours) and, when clang is installed, the fuzzers' smoke
# runs. WERROR=ON (as CI sets it) turns compiler warnings into errors. SKIP_TSAN=1, SKIP_ASAN=1,
# SKIP_SOAK=1 and SKIP_FUZZ=1 leave those steps out.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-ci}"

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
# Two tests at a time: each test executable has a home folder of its own (tests/CMakeLists.txt),
# and the longest start first.
ctest --test-dir "$build" --output-on-failure --timeout 600 -j2

if [ "${SKIP_TSAN:-0}" != "1" ]; then
  "$root/scripts/tsan.sh"
fi
if [ "${SKIP_ASAN:-0}" != "1" ]; then
  "$root/scripts/asan.sh"
fi
if [ "${SKIP_SOAK:-0}" != "1" ]; then
  "$root/scripts/soak.sh"
fi
if [ "${SKIP_FUZZ:-0}" != "1" ]; then
  "$root/scripts/fuzz_smoke.sh"
fi
