#!/usr/bin/env bash
# Builds the tests that start threads under ThreadSanitizer, and runs them: the camera plug-in's
# (capture threads), the channel's, and the application's vision worker, QR-code scanner, picture
# loader and race files (scripts/sanitizers.sh names them), with OpenCV on its own thread pool as
# in production. Only those executables and what they link are compiled: not the host, the
# stand-in or the benchmarks. The same tests run under AddressSanitizer too (asan.sh).
#
# OpenCV (and its TBB pool) and Qt are not built with ThreadSanitizer: scripts/tsan.supp names
# their internal hand-overs that it cannot see. Reports land in <build>/tsan-reports/. The run
# fails on every report in which an access (or a lock taken) runs through our code; a report whose
# stacks lie wholly inside those libraries' own threads (say, two Qt pool threads sharing Qt's
# task queue) is counted and kept, not failed: nothing of ours is involved in it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TSAN_BUILD_DIR:-$root/build-tsan}"
. "$root/scripts/sanitizers.sh"
pattern="$threaded_tests"
# CI build type plus line tables, so that a race report names files and lines.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=CI -DCMAKE_CXX_FLAGS=-g1 \
  -DSANITIZE=thread -DBUILD_BENCHMARKS=OFF -DWERROR="${WERROR:-OFF}" >/dev/null
targets=$(build_targets "$build" "$pattern")
[ -n "$targets" ] || { echo "no tests to run under ThreadSanitizer"; exit 0; }

reports="$build/tsan-reports"
rm -rf "$reports"
mkdir -p "$reports"
# Reports go to files (one per process) and do not change a test's exit code; the tests fail
# on their own checks, and the reports are judged below.
export TSAN_OPTIONS="second_deadlock_stack=1 history_size=4 ${TSAN_OPTIONS:-} \
suppressions=$root/scripts/tsan.supp log_path=$reports/report exitcode=0"
# Left out here: the synthetic cameras' picture checks, which render and read hundreds of frames
# on the test's own thread only (two thirds of this run's time under ThreadSanitizer, and nothing
# shared to race on). They run in the other builds; the camera threads' own tests run here.
export GTEST_FILTER="${GTEST_FILTER:--SyntheticCameraTest.ShowsTheGatesOfTheFlightInOrder:\
SyntheticCameraTest.FliesTheConfiguredGates:SyntheticCameraTest.ARunIsDeterminedByItsSeed:\
HardFlights.HardCasesShowAsNamed:VenueFrameSet.IsSeededFittedAndTruthful}"
ctest --test-dir "$build" --output-on-failure -R "$pattern" -j2 --timeout 900

# Splits the reports at their separator lines and keeps those in which a frame of an access
# stack, or of a lock's acquisition, lies in our libraries or test executables. Stacks of where
# memory, a mutex or a thread was made do not count: our code makes the threads of every pool.
ours=$(find "$reports" -type f -exec cat {} + 2>/dev/null | awk '
  /^==================$/ { if (text != "" && mine) print text "\n"; text = ""; mine = 0; counted = 1; next }
  { text = text $0 "\n" }
  /^WARNING: ThreadSanitizer/ || /^  (Read|Write|Atomic|Previous)/ || / acquired here while holding / { counted = 1; next }
  /^  (Location is|Mutex M[0-9]+ .*created at|Thread T)/ { counted = 0; next }
  counted && /^ +#[0-9]+ / && /\((libApp|libengine|libcamhive)\.so\+0x|\([a-z0-9_]+_tests\+0x/ { mine = 1 }
  END { if (text != "" && mine) print text }')
total=$(cat "$reports"/* 2>/dev/null | grep -c '^WARNING: ThreadSanitizer' || true)
if [ -n "$ours" ]; then
  echo "$ours"
  echo "ThreadSanitizer: reports through our code (all reports: $total in $reports)"
  exit 1
fi
echo "ThreadSanitizer: no report through our code ($total inside uninstrumented libraries only," \
  "kept in $reports)"
