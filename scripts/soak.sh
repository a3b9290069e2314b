#!/usr/bin/env bash
# The event-day soak (tests/e2e/soak) under AddressSanitizer, LeakSanitizer and UBSan: builds only
# the soak executable and what it links, in the sanitizer build asan.sh and fuzz_smoke.sh share
# (build-asan/, scripts/sanitizers.sh), then runs it for HOURS of virtual time (default 2, what CI
# runs; the whole event day is `scripts/soak.sh 12`, a few minutes of real time). It prints the
# screens alive, scheduled tasks, event subscriptions and heap in use for every virtual hour and
# fails when any grows past its bound, or when the sanitizers report an error or a leak.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ASAN_BUILD_DIR:-$root/build-asan}"
hours="${1:-2}"
. "$root/scripts/sanitizers.sh"
configure_asan "$build"
build_targets "$build" '^e2e_soak_tests$' >/dev/null
asan_environment
QT_QPA_PLATFORM=offscreen "$build/bin/e2e_soak_tests" --hours "$hours"
