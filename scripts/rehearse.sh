#!/usr/bin/env bash
# Real-time rehearsal of an event: the stand-in service in live mode, the application full screen
# under a virtual X server with three synthetic cameras, driven through the whole road by key
# presses and taps (xdotool): login, "42" + Enter, the all-participants board paging to the top
# ranking, the bracket (key 3), a tap on the final, the race on the camera page (START, laps,
# RESTART, FINISH) and back to the bracket. A 1920 x 1080 screenshot of every screen goes into
# one contact sheet. Screens are recognised by the application's "route=======<name>" log lines;
# the script exits non-zero when a screen does not come in time.
#
#   scripts/rehearse.sh            (after scripts/setup.sh; builds the two programs it needs)
# Pictures, logs and the sheet go to $OUT (default <build>/rehearsal).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
out="${OUT:-$build/rehearsal}"
port="${STANDIN_PORT:-18662}"
display=":${DISPLAY_NUMBER:-89}"

for tool in Xvfb xdotool xwd convert montage fc-match curl; do
  command -v "$tool" >/dev/null || { echo "rehearse: $tool missing (run scripts/setup.sh)"; exit 2; }
done
if [ ! -x "$build/bin/zelvora_vantorq" ] || [ ! -x "$build/bin/competition-standin" ] ||
   [ "${REHEARSE_BUILD:-1}" = 1 ]; then
  [ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=CI \
    -DBUILD_BENCHMARKS=OFF >/dev/null
  ninja -C "$build" zelvora_vantorq competition-standin
fi
rm -rf "$out" && mkdir -p "$out"

export XDG_STATE_HOME="$out/state"  # the operator log of this run stays with its pictures
app_args=(--virtual-cameras 3)
. "$root/scripts/screens/session.sh"

# Waits until the application enters `route` for the `n`-th time (default: once more than now).
routes_seen() { grep -ac "^route=======$1\$" "$out/app.log" || true; }
wait_route() {
  local route=$1 limit=$2 want=${3:-$(($(routes_seen "$1") + 1))}
  for _ in $(seq $((limit * 10))); do
    kill -0 "$app" 2>/dev/null || { echo "rehearse: the application ended"; exit 1; }
    [ "$(routes_seen "$route")" -ge "$want" ] && return 0
    sleep 0.1
  done
  echo "rehearse: screen $route did not come within ${limit}s"
  tail -20 "$out/app.log"
  exit 1
}
# Waits until `pattern` has appeared `n` times in the application's log.
wait_log_lines() {
  local pattern=$1 n=$2 limit=$3
  for _ in $(seq $((limit * 10))); do
    [ "$(grep -ac -- "$pattern" "$out/app.log" || true)" -ge "$n" ] && return 0
    sleep 0.1
  done
  echo "rehearse: \"$pattern\" appeared fewer than $n times within ${limit}s"
  exit 1
}
standin_state() { curl -s "http://127.0.0.1:$port/admin/state"; }
live_step() { standin_state | grep -o '"steps":[0-9]*' | cut -d: -f2 || echo 0; }
# Counts the requests the stand-in has had to `endpoint` so far.
fetches() { standin_state | grep -o "\"$1\":[0-9]*" | cut -d: -f2 || echo 0; }
wait_live_step() {
  for _ in $(seq $(($2 * 10))); do
    [ "$(live_step)" -ge "$1" ] && return 0
    sleep 0.1
  done
  echo "rehearse: the stand-in's live mode did not reach step $1 within ${2}s"
  exit 1
}
# Waits until the application has fetched `endpoint` `n` more times.
wait_fetches() {
  local want=$(($(fetches "$1") + $2))
  for _ in $(seq $(($3 * 10))); do
    [ "$(fetches "$1")" -ge "$want" ] && return 0
    sleep 0.1
  done
  echo "rehearse: no request to $1 within ${3}s"
  exit 1
}
key() { DISPLAY="$display" xdotool key "$@"; }
tap() { DISPLAY="$display" xdotool mousemove "$1" "$2" click 1; }

wait_route /userLogin 20 1
sleep 1.5
shot 01_login_qr_code
wait_route /login 20 1  # the stand-in confirms on the third poll
sleep 1.5
shot 02_entry_page
DISPLAY="$display" xdotool type --delay 100 "42"
key Return
wait_route /main 15 1
sleep 3
shot 03_all_participants
sleep 16  # the 15 s page turn, and its rows turning over
shot 04_all_participants_page_2
wait_route /video 30 1
sleep 2
shot 05_transition_video
wait_route /topPage 15 1
sleep 3
shot 06_top_ranking
key 3
wait_route /video02 10 1
wait_route /finalMatch 15 1
# Live mode reveals one heat a step; competition 42's final is the 19th of its heats (95 s after
# the stand-in started), and a quick machine opens the bracket before that. A final tapped while
# empty gives a race without pilots, so wait for the step, then for the bracket's next fetch.
wait_live_step 19 120
wait_fetches competitionGetMatch 1 30
sleep 3
shot 07_bracket
tap 1856 492  # the final (SSS) group of the bracket
wait_route /video03 10 1
wait_route /competitionDetailCameraPage 15 1
wait_log_lines "Camera opened" 3 15  # one camera per pilot of the heat
sleep 3
shot 08_camera_page
key space
sleep 2
shot 09_countdown
sleep 25
shot 10_race
key r
sleep 1
shot 11_restarted
key f
wait_route /video03 10 2
wait_route /finalMatch 15 2
sleep 3
shot 12_back_to_bracket

# Debian's ImageMagick comes without the font its titles default to (Helvetica): the title names
# a font file that fontconfig finds (the Noto face the application draws with, or any sans).
title_font="$(fc-match -f '%{file}' 'Noto Sans CJK SC:style=Regular' 2>/dev/null || true)"
[ -f "$title_font" ] || title_font="$(fc-match -f '%{file}' sans 2>/dev/null || true)"
[ -f "$title_font" ] || { echo "rehearse: no font file for the sheet's title (fc-match sans)"; exit 2; }
montage "${shots[@]}" -tile 4x -geometry 480x270+6+6 -background '#202020' \
  -font "$title_font" -title "Rehearsal $(date '+%Y-%m-%d %H:%M')" -fill white \
  "$out/contact_sheet.png"
echo "rehearse: passed; contact sheet $out/contact_sheet.png"
