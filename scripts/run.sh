#!/usr/bin/env bash
# Sets up everything and runs the application against the stand-in competition service on
# loopback, with three synthetic cameras. Extra arguments go to the application.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
port="${STANDIN_PORT:-18642}"

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR" 2>/dev/null || true

standin_pid=""
cleanup() { [ -n "$standin_pid" ] && kill "$standin_pid" 2>/dev/null || true; }
trap cleanup EXIT INT TERM
if [ -x "$build/bin/competition-standin" ]; then
  "$build/bin/competition-standin" --port "$port" --live --login-confirm-after 5 &
  standin_pid=$!
fi

app=("$build/bin/zelvora_vantorq" --virtual-cameras 3 --service-url "http://127.0.0.1:$port/api.php" "$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running under a virtual X server (xvfb-run)." >&2
  xvfb-run -a -s "-screen 0 1920x1080x24" "${app[@]}"
else
  "${app[@]}"
fi
