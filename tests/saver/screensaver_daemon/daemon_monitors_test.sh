#!/usr/bin/env bash
# lumisca under the real X screen-saver daemon on an X screen of two monitors (3840 x 1080
# split by xrandr --setmonitor): activated, the daemon starts a hack for each monitor and
# both monitors show pictures, different ones; deactivated, every hack ends.
# Then the hack alone on the bare root window (no daemon): each monitor's part of it
# shows a picture of its own, and the hack's end takes the other monitor's show with it.
# Usage: daemon_monitors_test.sh <build folder> <samples folder> <work folder>
set -u
build=$1 samples=$2 work=$3
for tool in Xvfb xrandr xscreensaver xscreensaver-command import; do
  command -v $tool > /dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
rm -rf "$work" && mkdir -p "$work/home" "$work/pictures"
cp "$samples"/*.bmp "$samples"/*.gif "$samples"/*.pcx "$work/pictures/"
cmake --install "$build" --prefix "$work/inst" > "$work/install.log" || { cat "$work/install.log"; exit 1; }
hack="$work/inst/libexec/xscreensaver/lumisca"

# The daemon refuses to start hacks as root: run it as nobody then, in folders it may use.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chmod -R a+rX "$work" && chown -R 65534:65534 "$work/home"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

# -noreset: the monitors xrandr describes last only while the server does not reset.
exec 3< <(Xvfb -displayfd 1 -screen 0 3840x1080x24 -nolisten tcp -ac -noreset 2> "$work/xvfb.log" &
          echo $! > "$work/xvfb.pid"; wait)
read -r -t 10 number <&3 || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
xvfb=$(cat "$work/xvfb.pid")
daemon=""
trap '[ -n "$daemon" ] && kill $daemon 2>/dev/null; kill $xvfb 2>/dev/null' EXIT
export DISPLAY=":$number"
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

cat > "$work/home/.xscreensaver" <<EOT
mode:		one
selected:	0
lock:		False
splash:		False
fade:		False
unfade:		False
timeout:	1:00:00
imageDirectory:	$work/pictures
programs:	"Lumisca" $hack --no-transitions --slide-time 60 -root \\n
EOT
chmod a+r "$work/home/.xscreensaver"
env HOME="$work/home" WINHOST_PREFIX="$work/home/prefix" "${as_user[@]}" \
  xscreensaver --no-splash --verbose --log "$work/home/daemon.log" > "$work/home/daemon.out" 2>&1 &
daemon=$!
command_() { env HOME="$work/home" "${as_user[@]}" xscreensaver-command "$@" > /dev/null 2>&1; }
for _ in $(seq 50); do command_ -version && break; sleep 0.2; done
command_ -activate || { echo "the daemon does not answer"; cat "$work/home/daemon.log"; exit 1; }
hacks=""
for _ in $(seq 50); do
  hacks=$(sed -n 's/.*forked "[^"]*lumisca[^"]*" in pid \([0-9]*\).*/\1/p' "$work/home/daemon.log" | sort -u)
  [ "$(echo "$hacks" | grep -c .)" -ge 2 ] && break
  sleep 0.2
done
[ "$(echo "$hacks" | grep -c .)" -eq 2 ] || { echo "the daemon started no hack for each monitor:"; cat "$work/home/daemon.log"; fail=1; }
sleep 4
import -window root -depth 8 "$work/daemon.ppm" 2> /dev/null
check_shot daemon "$work/daemon.ppm"
command_ -deactivate
for pid in $hacks; do
  for _ in $(seq 50); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2> /dev/null && { echo "daemon: hack $pid still runs after deactivation"; fail=1; }
done
kill $daemon; wait $daemon 2> /dev/null; daemon=""

# The hack on the bare root window.
env HOME="$work/home" WINHOST_PREFIX="$work/home/prefix" "${as_user[@]}" \
  timeout -s KILL 30 "$hack" --no-transitions --slide-time 60 --pictures "$work/pictures" -root \
  2> "$work/root.err" &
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
