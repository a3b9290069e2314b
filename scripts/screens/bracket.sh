#!/usr/bin/env bash
# Screenshots of the knockout bracket, a group's detail page and the podium at 1920 x 1080, taken
# the way an operator gets there: the stand-in service in live mode, the application against it
# under a virtual X server, the code of competition 1057 (not camera-timed, code 583104) typed on
# the entry page once the login went through, then
#   key 3 -> the bracket (the stand-in has decided the first heats only); key 1, then a click on
#   bottom-bar button 3 -> the bracket again; the stand-in is stepped to its last heat (the clock
#   would take some 100 s) and a tap on the board outside the groups refreshes it -> the full
#   bracket; a click on group A -> "/video03" -> the group's detail page; its back button ->
#   "/video03" -> the bracket; key 4 -> the podium.
# Pictures go to $OUT (default <build>/bracket_shots); the application's log to $OUT/app.log.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD_DIR:-$root/build}"
out="${OUT:-$build/bracket_shots}"
port="${STANDIN_PORT:-18653}"
display=":${DISPLAY_NUMBER:-88}"
mkdir -p "$out"

. "$root/scripts/screens/session.sh"

x() { DISPLAY="$display" xdotool "$@"; }
# Clicks at a point of the 1920 x 1080 design canvas (the window fills the screen at scale 1).
click() { x mousemove "$1" "$2" click 1; }

# The login page polls the stand-in every second; the third poll confirms.
sleep 8
shot 00_entry_page
x type --delay 120 "583104"
x key Return
sleep 6

# Key 3 opens the bracket after a transition clip of 3.3 or 6.6 s; the first flip comes 200 ms
# after it opened, the data with it.
x key 3
sleep 8
shot 01_bracket_key3
# Back to the all-participants board, then button 3 of the bottom bar.
x key 1
sleep 8
click 1770 1025
sleep 8
shot 02_bracket_button3
# Every live step decides one more heat (C, B, A, S, SS, SSS); the board turns to new results
# after every sixth fetch (30 s), or 500 ms after a tap on it outside the groups.
curl -s -d count=20 "http://127.0.0.1:$port/admin/live/step" >/dev/null
click 960 1000
sleep 4
shot 03_bracket_filled

# Group A of the first stage opens through "/video03" into the detail page.
click 60 90
sleep 1
shot 04_video03
sleep 8
shot 05_detail_page
# The back button leads through "/video03" back to the bracket.
click 95 350
sleep 9
shot 06_back_to_bracket

x key 4
sleep 4
shot 07_podium
sleep 3
shot 08_podium_later
