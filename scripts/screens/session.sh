# Sourced by the screenshot scripts and the rehearsal: starts a virtual X server, the stand-in in
# live mode and the application against it (its pid in $app, extra options from the array
# app_args), all stopped on exit; `shot NAME` saves the screen as $out/NAME.png and adds it to
# the array shots.
# Needs: build, out, port, display; SCREEN_SIZE sets the virtual screen (default 1920x1080, the
# design canvas; 3840x2160 shows the boards as a 4K venue screen does).
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT INT TERM

Xvfb "$display" -screen 0 "${SCREEN_SIZE:-1920x1080}x24" -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
"$build/bin/competition-standin" --port "$port" --live --login-confirm-after 3 --quiet \
  >"$out/standin.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do
  curl -s "http://127.0.0.1:$port/" >/dev/null 2>&1 && break
  sleep 0.1
done

export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR" 2>/dev/null || true
# The application has to show on this X server whatever the calling shell set (the tests' command
# sets QT_QPA_PLATFORM=offscreen, under which it would never appear here).
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$build/bin/zelvora_vantorq" --fullscreen "${app_args[@]}" \
  --service-url "http://127.0.0.1:$port/api.php" >"$out/app.log" 2>&1 &
app=$!
pids+=($app)
# No window manager runs on the virtual screen, so --fullscreen leaves the window at the 1920 x 1080
# it opens with: on a larger screen it is sized to the whole screen by hand once it shows.
if [ -n "${SCREEN_SIZE:-}" ] && [ "$SCREEN_SIZE" != 1920x1080 ]; then
  win=""
  for _ in $(seq 100); do
    win=$(DISPLAY="$display" xdotool search --onlyvisible --name . 2>/dev/null | head -1 || true)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] && DISPLAY="$display" xdotool windowmove "$win" 0 0 \
    windowsize "$win" "${SCREEN_SIZE%x*}" "${SCREEN_SIZE#*x}"
fi

shots=()
shot() {
  DISPLAY="$display" xwd -root -silent | convert xwd:- "png:$out/$1.png"
  shots+=("$out/$1.png")
  echo "$out/$1.png"
}
