#!/usr/bin/env bash
# lumisca under the real X screen-saver daemon on an X screen of two monitors (3840 x 1080
# split by xrandr --setmonitor): activated, the daemon starts a hack for each monitor and
# both monitors show pictures, different ones; deactivated, every hack ends.
# Then the hack alone on the bare root window (no daemon): each monitor's part of it
# shows a picture of its own, and the hack's end takes the other monitor's show with it.
# Usage: daemon_monitors_test.sh <build folder> <samples folder> <work folder>
set -u
build=$1 samples=$2 work=$3
command -v xrandr > /dev/null || { echo "xrandr is not installed: skipped"; exit 77; }
source "$(dirname "$0")/daemon_harness.sh"
daemon_prepare
cp "$samples"/*.bmp "$samples"/*.gif "$samples"/*.pcx "$work/pictures/"
daemon_user
# -noreset: the monitors xrandr describes last only while the server does not reset.
daemon_xvfb 3840x1080 -noreset
# (The D-Bus and X11 libraries SDL loads keep a few blocks to the end of the process, which
# a sanitizer build's leak check would take for the saver's.)
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
unset WAYLAND_DISPLAY XSCREENSAVER_WINDOW WINHOST_LOG WINHOST_SCRIPT
xrandr --setmonitor LEFT 1920/508x1080/286+0+0 screen > /dev/null
xrandr --setmonitor RIGHT 1920/508x1080/286+1920+0 none > /dev/null
[ "$(xrandr --listmonitors | head -1)" = "Monitors: 2" ] || { echo "xrandr made no two monitors"; exit 1; }

fail=0
half() {  # file, left|right: "LIT" lit pixels of that half
  local x=0; [ "$2" = right ] && x=1920
  convert "$1" -crop 1920x1080+$x+0 -colorspace Gray -threshold 5% -format '%[fx:mean]' info: 2> /dev/null
}
differ() {
  convert "$1" -crop 1920x1080+0+0 +repage "$1" -crop 1920x1080+1920+0 +repage \
    -compose difference -composite -colorspace Gray -format '%[fx:mean]' info: 2> /dev/null
}
check_shot() {  # what, file
  for side in left right; do
    local m; m=$(half "$2" $side)
    awk -v m="${m:-0}" 'BEGIN { exit !(m > 0.05) }' ||
      { echo "$1: the $side monitor shows no picture (lit ${m:-?})"; fail=1; }
  done
  local d; d=$(differ "$2")
  awk -v d="${d:-0}" 'BEGIN { exit !(d > 0.02) }' ||
    { echo "$1: both monitors show the same picture (difference ${d:-?})"; fail=1; }
}

daemon_settings "$work/pictures" <<< "\"Lumisca\" $hack --no-transitions --slide-time 60 -root"
daemon_start
daemon_command -activate || { echo "the daemon does not activate"; cat "$home/daemon.log"; exit 1; }
daemon_wait_hack 2 > /dev/null || fail=1
hacks=$(daemon_hacks | sort -u)
[ "$(echo "$hacks" | grep -c .)" -eq 2 ] || { echo "the daemon started no hack for each monitor:"; cat "$home/daemon.log"; fail=1; }
sleep 4
import -window root -depth 8 "$work/daemon.ppm" 2> /dev/null
check_shot daemon "$work/daemon.ppm"
daemon_command -deactivate
for pid in $hacks; do
  for _ in $(seq 50); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2> /dev/null && { echo "daemon: hack $pid still runs after deactivation"; fail=1; }
done
kill $daemon; wait $daemon 2> /dev/null; daemon=""

# The hack on the bare root window.
"${daemon_env[@]}" "${as_user[@]}" timeout -s KILL 30 "$hack" --no-transitions --slide-time 60 \
  --pictures "$work/pictures" -root 2> "$work/root.err" &
root=$!
sleep 5
other=$(pgrep -P "$(pgrep -P $root)")
import -window root -depth 8 "$work/root.ppm" 2> /dev/null
check_shot root "$work/root.ppm"
[ -n "$other" ] || { echo "root: no show for the second monitor"; fail=1; }
kill -TERM "$(pgrep -P $root)"
wait $root; status=$?
[ $status -eq 0 ] || { echo "root: the hack ended with status $status"; cat "$work/root.err"; fail=1; }
for _ in $(seq 30); do [ -n "$other" ] && kill -0 "$other" 2> /dev/null || break; sleep 0.1; done
[ -n "$other" ] && kill -0 "$other" 2> /dev/null && { echo "root: the second monitor's show outlived the first"; fail=1; }

[ $fail -eq 0 ] && echo "two monitors under the daemon and on the root window each showed their own pictures"
exit $fail
