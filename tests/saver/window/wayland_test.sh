#!/usr/bin/env bash
# The show on a Wayland compositor (sway, its outputs headless): with two outputs, each is
# covered full screen by a show of its own and shows a picture (the compositor's own
# screenshots); a key typed through the compositor ends every show, with status 0.
# Skipped only when the compositor cannot start here at all.
# Usage: wayland_test.sh <build folder> <samples folder> <work folder>
set -u
build=$1 samples=$2 work=$3
command -v sway > /dev/null || { echo "sway is not installed, so no compositor can start: skipped"; exit 77; }
for tool in swaymsg grim wtype convert; do
  command -v $tool > /dev/null || { echo "$tool is not installed (see scripts/packages.txt)"; exit 1; }
done
rm -rf "$work" && mkdir -p "$work/home" "$work/pictures" "$work/run"
cp "$samples"/*.bmp "$work/pictures/"
cmake --install "$build" --prefix "$work/inst" > "$work/install.log" || { cat "$work/install.log"; exit 1; }
program="$work/inst/bin/lumisca"

# The compositor refuses to run as root: then everything runs as nobody, in folders it owns.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chmod -R a+rX "$work" && chown -R 65534:65534 "$work/home" "$work/run"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
chmod 700 "$work/run"
printf 'output HEADLESS-1 resolution 1280x720\nxwayland disable\n' > "$work/sway.config"
chmod a+r "$work/sway.config"
export XDG_RUNTIME_DIR="$work/run" HOME="$work/home" WINHOST_DESKTOP=window
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK WINHOST_SCRIPT XDG_DATA_HOME SDL_VIDEODRIVER
as() { "${as_user[@]}" "$@"; }

# Started without a shell between (setpriv becomes the program), so that the process number
# the test ends is the compositor's own.
WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  "${as_user[@]}" sway -c "$work/sway.config" > "$work/sway.log" 2>&1 &
sway=$!
trap 'kill $sway 2> /dev/null; wait $sway 2> /dev/null' EXIT
socket=""
for ((i = 0; i < 100; i++)); do
  socket=$(ls "$work/run" 2> /dev/null | grep -m1 '^wayland-[0-9]*$') && break
  kill -0 $sway 2> /dev/null || break
  sleep 0.1
done
if [ -z "$socket" ] || ! kill -0 $sway 2> /dev/null; then
  echo "sway did not start with headless outputs here: skipped"; tail -5 "$work/sway.log"; exit 77
fi
export WAYLAND_DISPLAY=$socket SWAYSOCK=$(ls "$work/run"/sway-ipc.*.sock 2> /dev/null | head -1)
as swaymsg create_output > /dev/null
outputs=$(as swaymsg -t get_outputs -r | grep -o '"name": "HEADLESS-[0-9]*"' | grep -o 'HEADLESS-[0-9]*')
[ "$(echo "$outputs" | wc -l)" -eq 2 ] || { echo "sway made no second output: $outputs"; exit 1; }

declare -A background
for output in $outputs; do
  background[$output]=$(as grim -o "$output" - | convert - -format '%[pixel:p{0,0}]' info: 2> /dev/null)
done

# The key comes from a virtual keyboard that is there before the show starts and types once
# the show has been seen: a keyboard that comes and goes while the show runs changes the
# seat's keymap under SDL 2.26, whose Wayland driver can then crash on the next key.
"${as_user[@]}" wtype -s 12000 -k space &
typist=$!
sleep 0.5
"${as_user[@]}" env WINHOST_PREFIX="$work/home/prefix" WINHOST_LOG="$work/home/transcript" \
  timeout -s KILL 40 "$program" --pictures "$work/pictures" --slide-time 60 --no-transitions \
  2> "$work/stderr" &
show=$!
for ((i = 0; i < 100; i++)); do
  [ "$(cat "$work/home"/transcript* 2> /dev/null | grep -c 'window create')" -eq 2 ] && break
  sleep 0.1
done
sleep 3
fail=0
for output in $outputs; do
  as grim -o "$output" - > "$work/$output.png"
  # A picture: far from one colour; full screen: the compositor's background (seen before
  # the show started) at no corner.
  spread=$(convert "$work/$output.png" -colorspace Gray -format '%[fx:standard_deviation]' info: 2> /dev/null)
  awk -v s="${spread:-0}" 'BEGIN { exit !(s > 0.03) }' ||
    { echo "$output shows no picture (spread of grey ${spread:-?})"; fail=1; }
  for corner in '0,0' '%[fx:w-1],%[fx:h-1]'; do
    pixel=$(convert "$work/$output.png" -format "%[pixel:p{$corner}]" info: 2> /dev/null)
    [ "$pixel" = "${background[$output]}" ] &&
      { echo "$output: the compositor's background ($pixel) shows at a corner"; fail=1; }
  done
  echo "$output: $(convert "$work/$output.png" -format '%wx%h' info:), spread of grey $spread"
done
[ "$(grep -c 'window create' "$work/home"/transcript*  | awk -F: '{s+=$2} END {print s}')" -eq 2 ] ||
  { echo "not one show an output:"; cat "$work/home"/transcript*; fail=1; }
# The key, typed on the focused output 12 s after the keyboard came, ends every show.
wait $typist
for ((i = 0; i < 30; i++)); do kill -0 $show 2> /dev/null || break; sleep 0.1; done
if kill -0 $show 2> /dev/null; then
  echo "a key did not end the show"; fail=1; kill -TERM $show
fi
wait $show; status=$?
[ $status -eq 0 ] || { echo "the show ended with status $status:"; cat "$work/stderr"; fail=1; }
grep -q "exit code=0" "$work/home/transcript.monitor2" 2> /dev/null ||
  { echo "the second output's show did not end by itself"; fail=1; }
[ $fail -eq 0 ] && echo "both Wayland outputs showed pictures full screen, and a key ended the show"
exit $fail
