#!/usr/bin/env bash
# Screenshots of the boards at 1920 x 1080, taken the way a new user gets there: the stand-in
# service in live mode, the application against it under a virtual X server, "42" + Enter typed
# on the entry page once the login went through, then the boards paging by themselves:
# all participants -> "/video" -> top ranking -> "/video" -> all participants.
# Pictures go to $OUT (default <build>/boards_shots); the application's log to $OUT/app.log.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD_DIR:-$root/build}"
out="${OUT:-$build/boards_shots}"
port="${STANDIN_PORT:-18652}"
display=":${DISPLAY_NUMBER:-87}"
mkdir -p "$out"

. "$root/scripts/screens/session.sh"

# Waits until `seconds` after the moment the competition code was entered (at once when that
# moment has passed: a busy machine takes the shots late rather than failing).
at() {
  local now wait
  now=$(date +%s.%N)
  wait=$(echo "$start + $1 - $now" | bc)
  [[ $wait == -* ]] && wait=0
  sleep "$wait"
}

# The login page polls the stand-in every second; the third poll confirms.
sleep 8
shot 00_entry_page
DISPLAY="$display" xdotool type --delay 120 "42"
DISPLAY="$display" xdotool key Return
start=$(date +%s.%N)

at 0.9; shot 01_all_entrance_cascade
at 6; shot 02_all_rest
at 15.7; shot 03_all_page_cascade
at 19; shot 04_all_second_page
at 33; shot 05_video
at 37.9; shot 06_top_turn
at 42; shot 07_top_rest
at 55; shot 08_video_back
at 62; shot 09_all_again
