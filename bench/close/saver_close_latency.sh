#!/usr/bin/env bash
# How long the saver takes to end after the person touches the machine, in a real window
# under a virtual X server: a mouse move of 40 pixels or a key press, sent with xdotool at a
# chosen moment of the show, and the time from just before the input to the process's end,
# read from the clock around both. Each line gives the input, when it came and the figure;
# the last line the median and largest of every run.
# Usage: saver_close_latency.sh <lumisca> <samples folder> <work folder> [runs per case]
set -u
program=$1 samples=$2 work=$3 runs=${4:-5}
command -v Xvfb > /dev/null || { echo "Xvfb is not installed: skipped"; exit 77; }
command -v xdotool > /dev/null || { echo "xdotool is not installed: skipped"; exit 77; }
rm -rf "$work" && mkdir -p "$work/prefix/drive_c/WINDOWS" "$work/prefix/drive_c/PICTURES"
cp "$samples"/*.bmp "$samples"/*.gif "$samples"/*.pcx "$work/prefix/drive_c/PICTURES/"
printf '[machine]\nwindows = C:\\WINDOWS\n[drive C]\npath = drive_c\nkind = fixed\n' > "$work/prefix/machine.ini"

# The server is this script's own child, known by its process number; it writes its
# display number into a file once it is ready.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb=$!
for ((i = 0; i < 100; i++)); do [ -s "$work/display" ] && break; sleep 0.1; done
read -r number < "$work/display" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
trap 'kill $xvfb 2>/dev/null' EXIT
export DISPLAY=":$number" WINHOST_DESKTOP=window WINHOST_PREFIX="$work/prefix"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
unset WINHOST_SCRIPT WINHOST_LOG

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# One run: the saver with transitions on or off, touched after <delay> seconds.
measure() {
  local transitions=$1 delay=$2 input=$3
  printf '[Screen Saver.Tavex Lumisca]\nTransitions=%s\nSlideTime=1\n' "$transitions" \
    > "$work/prefix/drive_c/WINDOWS/CONTROL.INI"
  timeout -s KILL 20 "$program" /s &
  local saver=$! begin end
  sleep "$delay"
  # The pointer is put where it is first, so that the move below is the only one.
  xdotool mousemove 500 400 2> /dev/null
  sleep 0.3
  begin=$(now_ms)
  if [ "$input" = move ]; then xdotool mousemove_relative 40 0; else xdotool key x; fi
  wait $saver
  local status=$?
  end=$(now_ms)
  if [ $status -ne 0 ]; then echo "$input transitions=$transitions: the saver did not end (status $status)"; return 1; fi
  echo "$input transitions=$transitions after ${delay}s: $((end - begin)) ms"
}

fail=0
for ((i = 0; i < runs; i++)); do
  for t in FALSE TRUE; do
    measure $t 2.$((i * 2)) move || fail=1
    measure $t 3.$((i * 2 + 1)) key || fail=1
  done
done > "$work/figures"
cat "$work/figures"
grep " ms$" "$work/figures" | sort -n -k5 | awk '{ v[NR] = $5 } END { printf "runs=%d median=%d ms largest=%d ms\n", NR, v[int((NR + 1) / 2)], v[NR] }'
exit $fail
