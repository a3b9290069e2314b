#!/usr/bin/env bash
# Sets up everything, builds, and runs every test: all CTest labels (engine, app, camhive,
# integration) headless, then the camera plug-in tests again under ThreadSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
tsan_build="${TSAN_BUILD_DIR:-$root/build-tsan}"

"$root/scripts/setup.sh"

# Media and font caches need a writable home and runtime folder, also in CI.
export HOME="${HOME:-$(mktemp -d)}"
[ -w "$HOME" ] || export HOME="$(mktemp -d)"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR" 2>/dev/null || true
export QT_QPA_PLATFORM=offscreen

"$root/scripts/build.sh"
ctest --test-dir "$build" --output-on-failure --timeout 600

if [ "${SKIP_TSAN:-0}" != "1" ]; then
  "$root/scripts/tsan.sh"
fi
