#!/usr/bin/env bash
# The show on an X screen of two monitors (3840 x 1080, split in two by xrandr --setmonitor):
# each monitor shows a picture of its own at its own size; with --monitors same both show
# the same one. Touching either monitor ends the whole show; killing the first show, even
# with SIGKILL, leaves no show behind.
# Usage: every_monitor_test.sh <lumisca> <samples folder> <work folder>
set -u
program=$1 samples=$2 work=$3
for tool in Xvfb xrandr xdotool import; do
  command -v $tool > /dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
rm -rf "$work" && mkdir -p "$work/home" "$work/pictures"
cp "$samples"/*.bmp "$samples"/*.gif "$samples"/*.pcx "$work/pictures/"

# -noreset: the monitors xrandr describes last only while the server does not reset.
Xvfb -displayfd 3 -screen 0 3840x1080x24 -nolisten tcp -noreset 3> "$work/display" 2> "$work/xvfb.log" &
xvfb=$!
for ((i = 0; i < 100; i++)); do [ -s "$work/display" ] && break; sleep 0.1; done
read -r number < "$work/display" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
trap 'kill $xvfb 2>/dev/null' EXIT
export DISPLAY=":$number" HOME="$work/home" WINHOST_DESKTOP=window
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
unset WINHOST_SCRIPT WINHOST_LOG XDG_DATA_HOME WAYLAND_DISPLAY
xrandr --setmonitor LEFT 1920/508x1080/286+0+0 screen > /dev/null
xrandr --setmonitor RIGHT 1920/508x1080/286+1920+0 none > /dev/null
monitors=$(xrandr --listmonitors | head -1)
[ "$monitors" = "Monitors: 2" ] || { echo "xrandr made no two monitors: $monitors"; exit 1; }

fail=0
# Starts a show (a prefix without machine.ini: the machine is the computer's) and waits until
# both shows are up and have drawn their first pictures.
start_show() {  # name, switches...
  local name=$1; shift
  mkdir -p "$work/$name"
  WINHOST_PREFIX="$work/$name/prefix" WINHOST_LOG="$work/$name/transcript" \
    timeout -s KILL 40 "$program" --pictures "$work/pictures" --slide-time 60 --no-transitions \
    --order shuffle "$@" 2> "$work/$name/stderr" &
  show=$!
  other=""
  for ((i = 0; i < 100; i++)); do
    other=$(pgrep -P "$(pgrep -P $show)" 2> /dev/null) && break
    sleep 0.1
  done
  first=$(pgrep -P $show)
  sleep 4
  /usr/bin/import -window root -depth 8 "$work/$name/screen.ppm" 2> /dev/null
}
# The share of one half of the screen that is lit, and how far the halves differ (0 to 1).
lit() {  # file, left|right
  local x=0; [ "$2" = right ] && x=1920
  /usr/bin/convert "$1" -crop 1920x1080+$x+0 -colorspace Gray -threshold 5% \
    -format '%[fx:mean]' info: 2> /dev/null
}
halves_differ() {
  /usr/bin/convert "$1" -crop 1920x1080+0+0 +repage "$1" -crop 1920x1080+1920+0 +repage \
    -compose difference -composite -colorspace Gray -format '%[fx:mean]' info: 2> /dev/null
}
gone_within() {  # seconds, pids...
  local limit=$1; shift
  for ((i = 0; i < limit * 10; i++)); do
    local alive=0
    for p in "$@"; do kill -0 "$p" 2> /dev/null && alive=1; done
    [ $alive -eq 0 ] && return 0
    sleep 0.1
  done
  return 1
}
check_lit() {  # name
  for half in left right; do
    local n; n=$(lit "$work/$1/screen.ppm" $half)
    awk -v n="${n:-0}" 'BEGIN { exit !(n > 0.05) }' ||
      { echo "$1: the $half monitor shows no picture (lit share ${n:-?})"; fail=1; }
  done
}

# Different: two shows, two pictures, each at 1:1 on its monitor.
start_show different --monitors different
if [ -z "$other" ]; then echo "different: no show started for the second monitor"; fail=1; fi
check_lit different
d=$(halves_differ "$work/different/screen.ppm")
awk -v d="${d:-0}" 'BEGIN { exit !(d > 0.02) }' ||
  { echo "different: both monitors show the same picture (difference ${d:-?})"; fail=1; }
# Input on the second monitor ends both shows (the first report of a pointer only says where
# it is, the next one sets where it started: the third moves it).
xdotool mousemove 2800 500; sleep 0.3; xdotool mousemove 2900 650 mousemove 3000 700
gone_within 3 $show $first $other ||
  { echo "different: a mouse move on the second monitor did not end every show"; fail=1; }
wait $show; status=$?
[ $status -eq 0 ] || { echo "different: the show ended with status $status"; cat "$work/different/stderr"; fail=1; }

# Same: the same picture on both at the same time.
start_show same --monitors same
check_lit same
d=$(halves_differ "$work/same/screen.ppm")
awk -v d="${d:-1}" 'BEGIN { exit !(d < 0.01) }' ||
  { echo "same: the monitors show different pictures (difference ${d:-?})"; fail=1; }
# The first show ended by SIGTERM ends the other with it.
kill -TERM $first
gone_within 3 $show $first $other || { echo "same: SIGTERM left a show running"; fail=1; }
wait $show

# Killed outright, the first show still takes the other with it.
start_show killed
[ -n "$other" ] || { echo "killed: no show started for the second monitor"; fail=1; }
kill -KILL $first
gone_within 3 $other || { echo "killed: the second monitor's show outlived the first"; fail=1; }
wait $show 2> /dev/null

[ $fail -eq 0 ] && echo "both monitors showed their pictures (different, then the same) and every show ended together"
exit $fail
