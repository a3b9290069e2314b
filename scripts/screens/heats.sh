#!/usr/bin/env bash
# Ten heats in a row from the bracket, in real time, the way a camera-timed event goes: the
# stand-in in live mode, the application full screen under a virtual X server with three
# synthetic cameras, the code 42 typed on the entry page, key 3 -> the bracket; then ten times a
# click on a first-stage group -> "/video03" -> the camera page, START (space), the 3 s countdown,
# RESTART (r), FINISH (f) -> "/video03" -> the bracket. The history limit closes the first screens
# on the way; every heat must still play its sounds. The script fails when a heat's countdown
# writes no "sound=======Start" line to the application's log; a screenshot of every camera page and of the last
# bracket goes to $OUT (default <build>/heats_shots), with the application's log (app.log).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD_DIR:-$root/build}"
out="${OUT:-$build/heats_shots}"
port="${STANDIN_PORT:-18654}"
display=":${DISPLAY_NUMBER:-86}"
heats="${HEATS:-10}"
rm -rf "$out" && mkdir -p "$out"

export XDG_STATE_HOME="$out/state"
app_args=(--virtual-cameras 3)
. "$root/scripts/screens/session.sh"

x() { DISPLAY="$display" xdotool "$@"; }
routes_seen() { grep -ac "^route=======$1\$" "$out/app.log" || true; }
# Waits until the application has entered `route` `n` times.
wait_route() {
  for _ in $(seq $(($3 * 10))); do
    kill -0 "$app" 2>/dev/null || { echo "heats: the application ended"; exit 1; }
    [ "$(routes_seen "$1")" -ge "$2" ] && return 0
    sleep 0.1
  done
  echo "heats: $1 (time $2) did not come within $3 s"
  tail -20 "$out/app.log"
  exit 1
}

wait_route /login 1 20
sleep 1.5
x type --delay 100 "42"
x key Return
wait_route /main 1 15
sleep 3
x key 3
wait_route /finalMatch 1 15
sleep 3

starts() { grep -ac '^sound=======Start$' "$out/app.log" || true; }
silent=0
for heat in $(seq "$heats"); do
  before=$(starts)
  # The first five groups of the first stage (A to E), 86 apart from the top of the bracket.
  x mousemove 60 $((90 + 86 * ((heat - 1) % 5))) click 1
  wait_route /competitionDetailCameraPage "$heat" 20
  sleep 3
  x key space
  sleep 4.5  # the countdown
  shot "$(printf 'heat_%02d_race' "$heat")"
  x key r
  sleep 1
  x key f
  wait_route /finalMatch $((heat + 1)) 20
  sleep 2
  played=$(($(starts) - before))
  echo "heats: heat $heat: countdown sound played $played time(s)"
  [ "$played" -ge 1 ] || silent=$((silent + 1))
done
shot last_bracket

echo "heats: sounds played:"
grep -a '^sound' "$out/app.log" | sort | uniq -c
[ "$silent" -eq 0 ] || { echo "heats: $silent of $heats countdowns were silent"; exit 1; }
echo "heats: passed; $heats countdowns, each with its sound"
