# Sourced by the screenshot scripts: starts a virtual X server, the stand-in in live mode and the
# application against it, all stopped on exit; `shot NAME` saves the screen as $out/NAME.png.
# Needs: build, out, port, display.
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT INT TERM

Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
"$build/bin/competition-standin" --port "$port" --live --login-confirm-after 3 --quiet \
  >"$out/standin.log" 2>&1 &
pids+=($!)
sleep 1

export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR" 2>/dev/null || true
DISPLAY="$display" "$build/bin/zelvora_vantorq" --fullscreen \
  --service-url "http://127.0.0.1:$port/api.php" >"$out/app.log" 2>&1 &
pids+=($!)

shot() {
  DISPLAY="$display" xwd -root -silent | convert xwd:- "png:$out/$1.png"
  echo "$out/$1.png"
}
