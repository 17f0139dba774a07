#!/usr/bin/env bash
# The saver in a real window whose X server is killed under it: the saver ends by itself,
# through its own close (the settings written, the sound stopped, status 0), with one line
# naming the display, and does not stay behind on a core.
# Usage: saver_lost_display_test.sh <lumisca> <samples folder> <work folder> [how]
# where `how` is the saver's switches (default /s; -window is the show as another
# program's hack, in a window of its own).
set -u
program=$1 samples=$2 work=$3
how=${4:-/s}
command -v Xvfb > /dev/null || { echo "Xvfb is not installed: skipped"; exit 77; }
rm -rf "$work" && mkdir -p "$work/prefix/drive_c/WINDOWS" "$work/prefix/drive_c/PICTURES"
cp "$samples"/aurora.bmp "$samples"/dunes.gif "$work/prefix/drive_c/PICTURES/"
printf '[machine]\nwindows = C:\\WINDOWS\n[drive C]\npath = drive_c\nkind = fixed\n' > "$work/prefix/machine.ini"
# Wipes and one-second slides: the server goes while the saver draws.
printf '[Screen Saver.Tavex Lumisca]\nTransitions=TRUE\nSlideTime=1\n' > "$work/prefix/drive_c/WINDOWS/CONTROL.INI"

# The server is this script's own child, known by its process number; it writes its
# display number into a file once it is ready.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb=$!
for ((i = 0; i < 100; i++)); do [ -s "$work/display" ] && break; sleep 0.1; done
read -r number < "$work/display" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
trap 'kill $xvfb 2>/dev/null' EXIT
export DISPLAY=":$number" WINHOST_DESKTOP=window WINHOST_PREFIX="$work/prefix" WINHOST_LOG="$work/transcript"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
unset WINHOST_SCRIPT
timeout -s KILL 20 "$program" $how 2> "$work/stderr" &
saver=$!
# Up once its window is made, and a picture or two later.
for ((i = 0; i < 100; i++)); do
  grep -q "window create" "$work/transcript" 2> /dev/null && break
  sleep 0.1
done
sleep 2.5
kill -KILL "$xvfb"
wait "$saver"
status=$?

fail=0
if [ "$status" -ne 0 ]; then
  echo "the saver ended with status $status (137: it was still running 20 s after its start)"; fail=1
fi
if ! grep -q "^[0-9]* exit code=0$" "$work/transcript"; then
  echo "the saver did not end through its own exit:"; tail -5 "$work/transcript"; fail=1
fi
if ! grep -q "^LastShownFile=C:" "$work/prefix/drive_c/WINDOWS/CONTROL.INI"; then
  echo "the saver's destruction did not record the picture it showed:"
  cat "$work/prefix/drive_c/WINDOWS/CONTROL.INI"; fail=1
fi
lines=$(grep -c "display :$number" "$work/stderr")
if [ "$lines" -ne 1 ]; then
  echo "the standard error names the display $lines times:"; cat "$work/stderr"; fail=1
fi
[ $fail -eq 0 ] && echo "the saver ended cleanly when its display went away"
exit $fail
