#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer, in the
# sanitizer build asan.sh and soak.sh share: build-asan/, scripts/sanitizers.sh) and runs each for
# a few thousand inputs grown from its seed corpus: CTest label "fuzz". Skipped, saying so, when
# clang is not installed. Long runs: fuzz/README.md.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ASAN_BUILD_DIR:-$root/build-asan}"

if ! command -v clang++ >/dev/null; then
  echo "fuzz smoke runs skipped: clang++ is not installed"
  exit 0
fi
. "$root/scripts/sanitizers.sh"
configure_asan "$build"
build_targets "$build" '^fuzz_[a-z0-9_]+$' >/dev/null
ctest --test-dir "$build" -L fuzz --output-on-failure -j2
