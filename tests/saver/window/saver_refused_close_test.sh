#!/usr/bin/env bash
# The saver in a real window with password protection: a key opens the password prompt, and
# Escape (Cancel) returns to the saver with the picture still on the screen everywhere but
# where the prompt stood.
# Usage: saver_refused_close_test.sh <lumisca> <pictures.py> <work folder>
set -u
program=$1 pictures=$2 work=$3
command -v Xvfb > /dev/null || { echo "Xvfb is not installed: skipped"; exit 77; }
command -v xdotool > /dev/null || { echo "xdotool is not installed: skipped"; exit 77; }
command -v import > /dev/null || { echo "ImageMagick is not installed: skipped"; exit 77; }
rm -rf "$work" && mkdir -p "$work/prefix/drive_c/WINDOWS" "$work/prefix/drive_c/PICTURES"
# A picture that covers the whole screen, so that every pixel outside the prompt is its own.
/usr/bin/python3 "$pictures" make "$work/prefix/drive_c/PICTURES/A.BMP" 640 480 40
printf '[machine]\nwindows = C:\\WINDOWS\n[screen]\nwidth = 640\nheight = 480\nbits = 32\n[drive C]\npath = drive_c\nkind = fixed\n' > "$work/prefix/machine.ini"
printf '[Screen Saver.Tavex Lumisca]\nTransitions=FALSE\nSlideTime=30\nCdromDrive=E\nRandom=FALSE\nFallbackPath=C:\\PICTURES\nPWProtected=1\n' > "$work/prefix/drive_c/WINDOWS/CONTROL.INI"

# The server is this script's own child, known by its process number; it writes its
# display number into a file once it is ready.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb=$!
for ((i = 0; i < 100; i++)); do [ -s "$work/display" ] && break; sleep 0.1; done
read -r number < "$work/display" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
trap 'kill $xvfb 2>/dev/null' EXIT
export DISPLAY=":$number" WINHOST_DESKTOP=window WINHOST_PREFIX="$work/prefix" WINHOST_LOG="$work/transcript"
# (The libraries SDL loads keep a few blocks to the end of the process.)
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
unset WINHOST_SCRIPT
timeout -s TERM 30 "$program" /s &
saver=$!
for ((i = 0; i < 100; i++)); do
  grep -q "window create" "$work/transcript" 2> /dev/null && break
  sleep 0.1
done
sleep 3
import -window root "$work/before.png"
xdotool key space
for ((i = 0; i < 50; i++)); do
  grep -q "dialog open 2001" "$work/transcript" 2> /dev/null && break
  sleep 0.1
done
sleep 1
import -window root "$work/prompt.png"
xdotool key Escape
for ((i = 0; i < 50; i++)); do
  grep -q "dialog end 2001" "$work/transcript" 2> /dev/null && break
  sleep 0.1
done
sleep 1
import -window root "$work/after.png"
kill -TERM $saver 2> /dev/null
wait $saver

fail=0
grep -q "dialog end 2001 result=0" "$work/transcript" || { echo "the prompt was not cancelled:"; cat "$work/transcript"; fail=1; }
/usr/bin/python3 "$pictures" compare "$work/before.png" "$work/prefix/drive_c/PICTURES/A.BMP" || { echo "the picture was not on the screen"; fail=1; }
/usr/bin/python3 "$pictures" kept "$work/before.png" "$work/after.png" "$work/prompt.png" || { echo "the picture was changed outside the prompt"; fail=1; }
exit $fail
