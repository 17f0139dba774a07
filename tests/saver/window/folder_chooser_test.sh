#!/usr/bin/env bash
# The settings dialog of a run without a machine.ini, in a real window under a virtual X
# server, used with the mouse: Browse beside Default Disk opens the folder chooser on the
# home folder, a double click opens "Bilder", a click picks the folder of Cyrillic and emoji
# name, OK takes it into the field and the settings' OK saves it. The next start without
# --pictures then shows that folder's picture.
# The clicks are screen positions of the dialogs as the 1024 x 768 screen centres them.
# Usage: folder_chooser_test.sh <lumisca> <samples folder> <work folder>
set -u
program=$1 samples=$2 work=$3
command -v Xvfb > /dev/null || { echo "Xvfb is not installed: skipped"; exit 77; }
command -v xdotool > /dev/null || { echo "xdotool is not installed: skipped"; exit 77; }
rm -rf "$work"
home="$work/home" chosen="Кошки 🐈"
mkdir -p "$home/Bilder/Urlaub in Åre — Sommer" "$home/Bilder/$chosen" "$home/prefix"
cp "$samples/aurora.bmp" "$home/Bilder/$chosen/"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb=$!
for ((i = 0; i < 100; i++)); do [ -s "$work/display" ] && break; sleep 0.1; done
read -r number < "$work/display" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
trap 'kill $xvfb 2>/dev/null' EXIT
# The libraries SDL loads for a window keep blocks to the end, which a sanitizer build's
# leak check would take for the saver's.
export DISPLAY=":$number" WINHOST_DESKTOP=window HOME="$home" WINHOST_PREFIX="$home/prefix" \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
unset WINHOST_SCRIPT XDG_CONFIG_HOME

click() {
  xdotool mousemove "$1" "$2" click --repeat "${3:-1}" --delay 80 1
  sleep 1
}
WINHOST_LOG="$work/settings.log" timeout -s TERM 40 "$program" /c > "$work/settings.out" 2>&1 &
settings=$!
for ((i = 0; i < 50; i++)); do grep -q "dialog open 2003" "$work/settings.log" 2> /dev/null && break; sleep 0.2; done
sleep 1
click 685 241     # Browse...
click 388 457 2   # [Bilder], the home folder's first
click 395 469     # the second folder of Bilder
click 714 415     # the chooser's OK
click 577 588     # the settings' OK
wait $settings

fail=0
grep -qF "openfolder at \"$home\" choose \"$home/Bilder/$chosen\"" "$work/settings.log" || {
  echo "the chooser did not give the folder:"; cat "$work/settings.log" "$work/settings.out"; fail=1; }
control="$home/prefix/drive_c/windows/control.ini"
grep -qF "FallbackPath=~/Bilder/$chosen" "$control" || {
  echo "the settings did not keep the folder:"; cat "$control"; fail=1; }

WINHOST_LOG="$work/show.log" timeout -s TERM 6 "$program" /s > "$work/show.out" 2>&1 &
show=$!
sleep 4
/usr/bin/import -window root -depth 8 "$work/screen.ppm" 2> /dev/null
wait $show
grep -qi '^LastShownFile=P:\\.*\\AURORA\.BMP' "$control" || {
  echo "the next start did not show the chosen folder's picture:"; cat "$control" "$work/show.out"; fail=1; }
lit=$(/usr/bin/convert "$work/screen.ppm" -colorspace Gray -threshold 5% -format '%[fx:mean*w*h]' info: 2> /dev/null)
lit=${lit%.*}
[ -n "$lit" ] && [ "$lit" -ge 100000 ] || { echo "the screen shows no picture (lit pixels: ${lit:-?})"; fail=1; }
[ $fail -eq 0 ] && echo "the folder chosen with the mouse is the picture folder of the next start"
exit $fail
