#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer, in
# build-fuzz/) and runs each for a few thousand inputs grown from its seed corpus: CTest label
# "fuzz". Skipped, saying so, when clang is not installed. Long runs: fuzz/README.md.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"

if ! command -v clang++ >/dev/null; then
  echo "fuzz smoke runs skipped: clang++ is not installed"
  exit 0
fi
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=CI \
  -DBUILD_FUZZERS=ON -DBUILD_BENCHMARKS=OFF
ninja -C "$build" fuzz_codec fuzz_user_lists fuzz_detail fuzz_match fuzz_config fuzz_svg_path \
  fuzz_frame fuzz_qr_login
ctest --test-dir "$build" -L fuzz --output-on-failure
