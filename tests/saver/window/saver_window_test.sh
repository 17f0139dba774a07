#!/usr/bin/env bash
# The saver in a real window, under a virtual X server: it goes full screen, shows a sample
# picture, and stays up until the window system ends it (no input, so no close).
# Usage: saver_window_test.sh <lumisca> <samples folder> <work folder>
set -u
program=$1 samples=$2 work=$3
command -v Xvfb > /dev/null || { echo "Xvfb is not installed: skipped"; exit 77; }
command -v xdotool > /dev/null || { echo "xdotool is not installed: skipped"; exit 77; }
rm -rf "$work" && mkdir -p "$work/prefix/drive_c/WINDOWS" "$work/prefix/drive_c/PICTURES"
cp "$samples"/aurora.bmp "$work/prefix/drive_c/PICTURES/"
printf '[machine]\nwindows = C:\\WINDOWS\n[drive C]\npath = drive_c\nkind = fixed\n' > "$work/prefix/machine.ini"
printf '[Screen Saver.Tavex Lumisca]\nTransitions=FALSE\nSlideTime=30\n' > "$work/prefix/drive_c/WINDOWS/CONTROL.INI"

# A screen larger than the machine's 640 x 480: the X pointer starts at its centre, away from
# the machine's cursor, as a real pointer is, so a saver that took the window's first pointer
# report for a mouse move would close at once.
# The server is this script's own child, known by its process number; it writes its
# display number into a file once it is ready.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb=$!
for ((i = 0; i < 100; i++)); do [ -s "$work/display" ] && break; sleep 0.1; done
read -r number < "$work/display" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
trap 'kill $xvfb 2>/dev/null' EXIT
export DISPLAY=":$number" WINHOST_DESKTOP=window WINHOST_PREFIX="$work/prefix" WINHOST_LOG="$work/transcript"
unset WINHOST_SCRIPT
timeout -s TERM 8 "$program" /s &
saver=$!
sleep 4
/usr/bin/import -window root -depth 8 "$work/screen.ppm" 2> /dev/null
# The window system knows the window by the saver's own name.
title=$(xdotool search --name '^Tavex Screen Saver$' 2> /dev/null | wc -l)
# A second saver finds the first and ends without showing a window, so the first keeps the
# screen (and the focus) and stays up.
# (The D-Bus and X11 libraries SDL loads keep a few blocks to the end of the process, which
# a sanitizer build's leak check would take for the saver's.)
WINHOST_LOG="$work/second-transcript" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  timeout -s TERM 5 "$program" /s
second=$?
mapped=$(xdotool search --onlyvisible --name '^Tavex Screen Saver$' 2> /dev/null | wc -l)
wait $saver

fail=0
# Still running after the second one's try: the exit line comes from the window system's end
# at 8 s.
exit_ms=$(awk '/ exit code=/ {print $1}' "$work/transcript")
if [ -z "$exit_ms" ] || [ "$exit_ms" -lt 6000 ]; then
  echo "the saver ended early, at ${exit_ms:-?} ms:"; cat "$work/transcript"; fail=1
fi
# The picture is on the screen: many pixels that are not black.
lit=$(/usr/bin/convert "$work/screen.ppm" -colorspace Gray -threshold 5% -format '%[fx:mean*w*h]' info: 2>/dev/null)
lit=${lit%.*}
if [ -z "$lit" ] || [ "$lit" -lt 100000 ]; then
  echo "the screen shows no picture (lit pixels: ${lit:-?})"; fail=1
fi
if [ "$second" -ne 0 ] || [ "$mapped" -ne 1 ]; then
  echo "the second saver ended with status $second; $mapped saver windows show"; fail=1
fi
if [ "$title" -ne 1 ]; then
  echo "$title windows are titled \"Tavex Screen Saver\""; fail=1
fi
[ $fail -eq 0 ] && echo "the saver stayed up full screen and showed its picture"
exit $fail
