#!/usr/bin/env bash
# Sets up everything, checks formatting, builds, and runs every test: all CTest labels (build,
# engine, app, camhive, integration, e2e, bench) headless, then the tests that start threads (camera
# plug-in, channel, vision worker, QR-code scanner, picture loader, race files) again under
# ThreadSanitizer, the soak under AddressSanitizer (two virtual hours), and the fuzzers' smoke runs
# when clang is installed. WERROR=ON (as CI sets it) turns compiler warnings into errors.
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
ctest --test-dir "$build" --output-on-failure --timeout 600

if [ "${SKIP_TSAN:-0}" != "1" ]; then
  "$root/scripts/tsan.sh"
fi
if [ "${SKIP_SOAK:-0}" != "1" ]; then
  "$root/scripts/soak.sh"
fi
if [ "${SKIP_FUZZ:-0}" != "1" ]; then
  "$root/scripts/fuzz_smoke.sh"
fi
