#!/usr/bin/env bash
# One long fuzzing run of a target, as recorded in fuzz/README.md:
#   [REPLAY_BUILD=build-fuzz] fuzz/run_long.sh build-fuzz user_lists [RUNS] [WORK_DIR] [MAX_SECONDS]
# Grows a working corpus in WORK_DIR (default /tmp/zv-fuzz/<target>) from the committed seeds,
# writes crashing inputs there as crash-*, and prints the run's final statistics. MAX_SECONDS
# (default: none) ends the run earlier when the machine is too slow for RUNS. With REPLAY_BUILD
# set (a build with AddressSanitizer, when BUILD_DIR was built without it), every input of the
# grown corpus then runs once more through that build's target.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: run_long.sh BUILD_DIR TARGET [RUNS] [WORK_DIR]}
target=${2:?usage: run_long.sh BUILD_DIR TARGET [RUNS] [WORK_DIR]}
runs=${3:-10000000}
work=${4:-/tmp/zv-fuzz/$target}
max_seconds=${5:-0}
case $target in
  svg_path) dict=svg_path ;;
  codec) dict="" ;;
  *) dict=service ;;
esac
mkdir -p "$work/corpus"
# Allocation stacks and a large quarantine cost more than half the speed of these small inputs;
# a crash found without them is replayed with the defaults for the full report.
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=0:quarantine_size_mb=16:max_malloc_fill_size=0}
args=(-runs="$runs" -max_total_time="$max_seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
      -artifact_prefix="$work/")
[ -n "$dict" ] && args+=(-dict="$here/dict/$dict.dict")
seeds=()
[ -d "$here/corpus/$target" ] && seeds+=("$here/corpus/$target")
start=$(date +%s)
"$build/bin/fuzz_$target" "${args[@]}" "$work/corpus" "${seeds[@]}"
echo "wall seconds: $(( $(date +%s) - start ))"
if [ -n "${REPLAY_BUILD:-}" ]; then
  echo "replaying $(find "$work/corpus" -type f | wc -l) inputs through $REPLAY_BUILD/bin/fuzz_$target"
  "$REPLAY_BUILD/bin/fuzz_$target" -runs=0 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/replay-" "$work/corpus"
  echo "replay passed"
fi
