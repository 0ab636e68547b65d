#!/usr/bin/env bash
# Runs a picture view in the window on a virtual X server of its own.
# Usage: window_test.sh pixels|aspect|escape|emergency|close|mouse|default|nodisplay QOBPROBE QOBPROBE_CONV PICTURE
#        LSAN_SUPPRESSIONS TERMDEMO PTYRUN [WMCLOSE]
# The program is bounded (TERM, then KILL): a hang or a crash fails at once and
# is never tried again. Only an X event may be sent again when it came late
# (the log says so); the waits for the server are long, for a busy machine.
set -uo pipefail
for t in Xvfb xdotool import convert compare timeout; do
  command -v "$t" >/dev/null || { echo "window test skipped: $t is not installed (scripts/deps installs it)"; exit 77; }
done
case_=$1 probe=$2 probeconv=$3 pic=$4 termdemo=$6 ptyrun=$7 wmclose=${8:-}
export LSAN_OPTIONS="suppressions=$5${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
if [ "$case_" = nodisplay ]; then
  # A display named but not there: no window, a line that says so, and the key
  # wait answered as in any script (never a wait on a window nobody sees).
  root=$(mktemp -d)
  trap 'rm -rf "$root"' EXIT
  DISPLAY=:4711 QOBOS_WINDOW=1 QOBOS_ROOT="$root" timeout -k 10 60 "$probe" "viewpcx?" "$pic" </dev/null >"$root/out" 2>"$root/err"
  status=$?
  [ "$status" -eq 0 ] || { echo "FAIL: status $status (124 or 137: it waited and its bound ended it)"; cat "$root/err"; exit 1; }
  grep -q "^window: cannot open one" "$root/err" || { echo "FAIL: no line about the window"; cat "$root/err"; exit 1; }
  echo "window $case_: passed"
  exit 0
fi
dir=$(mktemp -d)
xpid="" ppid=""
finish() {
  # The program's bound hands the TERM on, and KILLs what is left 10 s later.
  [ -n "$ppid" ] && kill "$ppid" 2>/dev/null
  [ -n "$ppid" ] && wait "$ppid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$dir"
}
trap finish EXIT
fail() { echo "FAIL: $*"; [ -f "$dir/err" ] && cat "$dir/err"; exit 1; }

# A display number the server picks itself, so parallel runs never meet.
exec 5>"$dir/display"
# A desktop too small for 320 x 200 at 5 x 6, but for the aspect case one that holds it.
screen=1280x1024x24
[ "$case_" = aspect ] && screen=1920x1440x24
# No reset when the last client goes: a program connecting meanwhile would be refused.
Xvfb -displayfd 5 -screen 0 "$screen" -nolisten tcp -noreset >"$dir/xvfb.log" 2>&1 &
xpid=$!
for _ in $(seq 300); do [ -s "$dir/display" ] && break; sleep 0.05; done
[ -s "$dir/display" ] || { cat "$dir/xvfb.log"; echo "window test skipped: Xvfb did not start"; exit 77; }
export DISPLAY=":$(head -1 "$dir/display")"
unset WAYLAND_DISPLAY

prog=$probe args=("viewpcx?" "$pic")
[ "$case_" = emergency ] || [ "$case_" = close ] && prog=$probeconv
mkdir -p "$dir/shots" "$dir/root/c"
if [ "$case_" = mouse ]; then
  # The serial mouse driver on COM1, and a program that prints what it reports.
  prog=$termdemo args=(mouse b)
  printf 'begin preferences\nmousecomport= $1\nend.\n' >"$dir/root/c/qobos.cfg"
fi
name=$(basename "$prog")
# Every run is bounded: TERM after 90 s, KILL 10 s later.
run=(timeout -k 10 90)
# Freed memory poisoned: a driver that runs on in the exit handlers reads it.
export MALLOC_PERTURB_=165
# The mouse lines are read while the program runs: its standard output goes out a line at a time.
if [ "$case_" = mouse ]; then
  command -v stdbuf >/dev/null || { echo "window test skipped: stdbuf is not installed"; exit 77; }
  run+=(stdbuf -oL)
  export ASAN_OPTIONS="verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
fi
if [ "$case_" = default ]; then
  # A person at a terminal on a desktop: no QOBOS_WINDOW, standard input and output the terminal.
  unset QOBOS_WINDOW
  TERM=xterm QOBOS_ROOT="$dir/root" QOBOS_SCREENSHOT="$dir/shots" \
    "${run[@]}" "$ptyrun" "$prog" "${args[@]}" </dev/null >"$dir/out" 2>"$dir/err" &
else
  QOBOS_WINDOW=1 QOBOS_ROOT="$dir/root" QOBOS_SCREENSHOT="$dir/shots" \
    "${run[@]}" "$prog" "${args[@]}" </dev/null >"$dir/out" 2>"$dir/err" &
fi
ppid=$!
# The program's end: its status, and a hang (the bound's 124 or 137) or a crash named.
ended() {
  wait "$ppid"
  status=$?
  ppid=""
  case $status in
    124 | 137) fail "the program hung: ended by its bound (status $status)" ;;
    134 | 135 | 136 | 139) fail "the program crashed (status $status)" ;;
  esac
}
# Sends an X event again while the program has not taken it: an event on a busy
# server can come late. What the program does with it, and its end, are not retried.
again_until_gone() {
  local what=$1
  shift
  for n in $(seq 5); do
    for _ in $(seq 100); do kill -0 "$ppid" 2>/dev/null || return 0; sleep 0.1; done
    timeout 5 xdotool search --onlyvisible --name "^$name\$" >/dev/null 2>&1 || return 0
    echo "window $case_: $what came late or was lost (the window is still there after 10 s): sent again ($n)"
    "$@"
  done
}

win=""
for _ in $(seq 600); do
  win=$(timeout 5 xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -1)
  [ -n "$win" ] && break
  if ! kill -0 "$ppid" 2>/dev/null; then
    wait "$ppid"
    fail "the program ended (status $?) before its window was seen: $(cat "$dir/out")
windows there: $(timeout 5 xwininfo -root -tree 2>&1)"
  fi
  sleep 0.1
done
[ -n "$win" ] || fail "no window appeared on $DISPLAY; windows there: $(timeout 5 xdotool search --name . getwindowname %@ 2>&1 | tr '\n' ' ')"
# Waits until standard output holds a line that matches.
until_out() {
  for _ in $(seq 300); do grep -q "$1" "$dir/out" && return 0; sleep 0.05; done
  fail "standard output never showed '$1': $(cat "$dir/out")"
}
last_mouse() { grep '^mouse [0-9]' "$dir/out" | tail -1; }

if [ "$case_" = mouse ]; then
  until_out "mouse: move it"
  w=$(timeout 5 xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
  k=$((w / 640))
  # Window positions on whole mode pixels, so no move is rounded.
  # The first move that the window sees: until one reaches the driver.
  for step in $(seq 20); do
    timeout 5 xdotool mousemove --window "$win" $((k * (50 + 2 * step))) $((k * 50))
    grep -q "^mouse [0-9]" "$dir/out" && break
    sleep 0.2
  done
  [ "$step" -gt 1 ] && echo "window mouse: the first move reached the driver at try $step (the earlier ones came late)"
  until_out "^mouse [0-9]"
  sleep 0.3
  read -r _ x0 y0 _ _ <<<"$(last_mouse)"
  # Window pixels over the scale are mode pixels; a text row is 16 of them, 8 to the driver.
  timeout 5 xdotool mousemove --window "$win" $((k * (50 + 2 * step + 40))) $((k * (50 + 32)))
  until_out "^mouse $((x0 + 40)) $((y0 + 16)) 0 0\$"
  timeout 5 xdotool mousedown 1
  until_out "^mouse $((x0 + 40)) $((y0 + 16)) [1-9][0-9]* 0\$"
  timeout 5 xdotool mouseup 1
  timeout 5 xdotool key Escape
  again_until_gone ESC timeout 5 xdotool key Escape
  ended
  [ "$status" -eq 0 ] || fail "exit status $status after ESC"
  echo "window $case_: passed"
  exit 0
fi

# The view's key wait writes its screenshot.
for _ in $(seq 300); do [ -f "$dir/shots/screen-0001.png" ] && break; sleep 0.1; done
[ -f "$dir/shots/screen-0001.png" ] || fail "no screenshot of the view"

# The window's pixels against the screenshot scaled by the window's factor.
if [ "$case_" = aspect ]; then
  # 320 x 200 shown at the monitor's 4:3: five times across, six times down.
  same=""
  for _ in $(seq 50); do
    timeout 10 import -window "$win" "$dir/win.ppm" 2>/dev/null || { sleep 0.1; continue; }
    w=$(identify -format %w "$dir/win.ppm")
    h=$(identify -format %h "$dir/win.ppm")
    if [ "$w" -eq 1600 ] && [ "$h" -eq 1200 ]; then
      convert "$dir/shots/screen-0001.png" -scale 500%x600% -depth 8 "$dir/ref.ppm"
      ae=$(compare -metric AE "$dir/ref.ppm" "$dir/win.ppm" null: 2>&1)
      [ "$ae" = 0 ] && { same=1; break; }
    fi
    sleep 0.1
  done
  [ -n "$same" ] || fail "the window (${w:-?} x ${h:-?}) is not the screenshot at 5 x 6: ${ae:-no picture} pixels"
fi
if [ "$case_" = pixels ]; then
  same=""
  for _ in $(seq 50); do
    timeout 10 import -window "$win" "$dir/win.ppm" 2>/dev/null || { sleep 0.1; continue; }
    w=$(identify -format %w "$dir/win.ppm")
    h=$(identify -format %h "$dir/win.ppm")
    k=$((w / 320))
    if [ "$k" -ge 1 ] && [ $((k * 320)) -eq "$w" ] && [ $((k * 200)) -eq "$h" ]; then
      convert "$dir/shots/screen-0001.png" -scale "$((k * 100))%" -depth 8 "$dir/ref.ppm"
      ae=$(compare -metric AE "$dir/ref.ppm" "$dir/win.ppm" null: 2>&1)
      [ "$ae" = 0 ] && { same=1; break; }
    fi
    sleep 0.1
  done
  [ -n "$same" ] || fail "the window (${w:-?} x ${h:-?}) differs from the screenshot scaled: ${ae:-no picture} pixels"
fi

timeout 5 xdotool windowfocus "$win"
if [ "$case_" = emergency ]; then
  # Both Shifts and Delete held past a few ticks: the hot key's emergency exit.
  timeout 5 xdotool keydown Shift_L keydown Shift_R keydown Delete
  sleep 0.5
  timeout 5 xdotool keyup Delete keyup Shift_R keyup Shift_L
  again_until_gone "Shift+Shift+Delete" timeout 5 xdotool keydown Shift_L keydown Shift_R keydown Delete sleep 0.5 \
    keyup Delete keyup Shift_R keyup Shift_L
elif [ "$case_" = close ]; then
  timeout 5 "$wmclose" "$win" || fail "wmclose could not ask"
  again_until_gone "the close message" timeout 5 "$wmclose" "$win"
else
  timeout 5 xdotool key Escape
  again_until_gone ESC timeout 5 xdotool key Escape
fi
ended
if [ "$case_" = emergency ] || [ "$case_" = close ]; then
  # Closing takes Ctrl+C's road, whose status is 128 + SIGINT.
  want=255
  [ "$case_" = close ] && want=130
  [ "$status" -eq "$want" ] || fail "exit status $status, not $want"
  grep -q "Processes running : " "$dir/root/c/qobos.msb" || fail "no shutdown record: $(cat "$dir/root/c/qobos.msb")"
  grep -q "QOBMOUSE_OFF: Mouse device successfully uninstalled." "$dir/root/c/qobos.msb" || fail "the shutdown did not end"
else
  [ "$status" -eq 0 ] || fail "exit status $status after ESC"
fi
echo "window $case_: passed"
