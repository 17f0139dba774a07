#!/usr/bin/env bash
# lumisca beside the picture shows a Debian desktop offers, in one run on this machine, each
# on the same private X server: feh full screen, and the X screen-saver daemon's own image
# hacks (glslideshow, carousel, photopile of xscreensaver-gl-extra), each started as the
# daemon starts it. For each it measures the time from its start to the first picture on a
# folder of camera-sized JPEGs, the CPU it takes over a while of showing them (its own and
# its children's, as a percentage of one core), its peak resident memory, which formats it
# shows, whether three starts begin with different pictures, and how many of two monitors
# show pictures. It prints a table. Run by hand; it takes a quarter of an hour.
# Usage: [PEERS="lumisca feh ..."] compare_peers.sh <lumisca's installed prefix> <work folder>
#        [seconds of CPU, 60]
set -u
prefix=$1 work=$2 seconds=${3:-60}
here=$(cd "$(dirname "$0")" && pwd)
pictures_py=(/usr/bin/python3 "$here/peer_pictures.py")
count=200 width=4000 height=3000
for tool in Xvfb import xrandr; do
  command -v $tool > /dev/null || { echo "$tool is not installed"; exit 1; }
done
hacks=/usr/libexec/xscreensaver
mkdir -p "$work"
if [ ! -f "$work/pictures/done" ]; then
  rm -rf "$work/pictures"
  echo "making $count pictures of ${width}x$height ..." >&2
  "${pictures_py[@]}" make "$work/pictures" $count $width $height || exit 1
  touch "$work/pictures/done"
fi
camera="$work/pictures/camera"
mkdir -p "$work/shots"  # the last screen of each format's run, to look at

servers=()
trap 'for p in "${servers[@]}"; do kill $p 2> /dev/null; done' EXIT
# Starts an X server of the size given (two monitors side by side when asked), sets DISPLAY.
# Every start of a peer has a server of its own: a hack leaves its last picture on the root.
# -noreset: the monitors xrandr describes last only while the server does not reset.
start_x() {
  local size=${1:-1920x1080} monitors=${2:-1}
  exec 3< <(Xvfb -displayfd 1 -screen 0 "${size}x24" -nolisten tcp -ac -noreset +extension GLX \
              2> "$work/xvfb.log" & echo $! > "$work/xvfb.pid"; wait)
  local display
  read -r -t 10 display <&3 || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  servers+=("$(cat "$work/xvfb.pid")")
  export DISPLAY=":$display"
  if [ "$monitors" = 2 ]; then
    local w=${size%x*} h=${size#*x}
    { xrandr --setmonitor left "$((w / 2))/508x$h/286+0+0" screen \
        && xrandr --setmonitor right "$((w / 2))/508x$h/286+$((w / 2))+0" none; } > /dev/null \
      || echo "xrandr could not split the screen" >&2
  fi
}
stop_x() { kill "${servers[-1]}" 2> /dev/null; unset 'servers[-1]'; sleep 0.5; }

# A home of the peer's own whose daemon settings name the folder (the daemon's image hacks
# read it from there), and lumisca's settings in it (kept across the starts of one peer).
home_for() {
  local name=$1 folder=$2 home="$work/home-$1"
  mkdir -p "$home"
  cat > "$home/.xscreensaver" <<EOT
imageDirectory:	$folder
chooseRandomImages:	True
grabDesktopImages:	False
grabVideoFrames:	False
EOT
  echo "$home"
}

# Starts the peer on the folder in the background, in the home of that name (default its
# own); prints its process id.
start_peer() {
  local peer=$1 folder=$2 home
  home=$(home_for "${3:-$peer}" "$folder")
  case $peer in
    lumisca-hack) command=("$prefix/libexec/xscreensaver/lumisca" -root) ;;
    lumisca) command=("$prefix/bin/lumisca" --pictures "$folder") ;;
    feh) command=(feh --fullscreen --auto-zoom --randomize --recursive --slideshow-delay 10
                  "$folder") ;;
    glslideshow | carousel | photopile) command=("$hacks/$peer" -root) ;;
  esac
  # The daemon starts its hacks with its own folder on the PATH: the image hacks run its
  # image loader from there.
  env HOME="$home" WINHOST_PREFIX="$home/prefix" XDG_DATA_HOME="$home/data" PATH="$hacks:$PATH" \
    "${command[@]}" > "$work/$peer.out" 2>&1 &
  echo $!
}

# The process and its descendants.
tree_of() {
  local pid=$1
  echo "$pid"
  for child in $(cat /proc/"$pid"/task/*/children 2> /dev/null); do tree_of "$child"; done
}
# Clock ticks of the tree so far, the ended children's included.
ticks_of() {
  local sum=0
  for p in $(tree_of "$1"); do
    read -r -a f < <(sed 's/^.*) //' /proc/"$p"/stat 2> /dev/null) || continue
    sum=$((sum + f[11] + f[12] + f[13] + f[14]))
  done
  echo $sum
}
peak_kb() {
  local peak=0 kb
  for p in $(tree_of "$1"); do
    kb=$(awk '/^VmHWM/ {print $2}' /proc/"$p"/status 2> /dev/null)
    [ -n "$kb" ] && [ "$kb" -gt "$peak" ] && peak=$kb
  done
  echo $peak
}
# Ends the peer and waits until it is gone (a second lumisca would leave the screen to it).
stop_peer() {
  local tree
  tree=$(tree_of "$1" | tac)
  for p in $tree; do kill "$p" 2> /dev/null; done
  for _ in $(seq 50); do kill -0 "$1" 2> /dev/null || return 0; sleep 0.1; done
  for p in $tree; do kill -KILL "$p" 2> /dev/null; done
}

# Waits up to `limit` seconds for one of the pictures FIRST..LAST on the screen (or the part
# LEFT..RIGHT); prints the seconds from `since` and the picture's number, or "- none".
first_picture() {
  local since=$1 limit=$2 range=$3 part=${4:-} shot="$work/shot.png" found
  while :; do
    local now
    now=$(date +%s.%N)
    import -window root "$shot" 2> /dev/null
    found=$("${pictures_py[@]}" find "$shot" $range $part)
    if [ "$found" != none ]; then
      echo "$(echo "$now - $since" | bc) $found"
      return
    fi
    [ "$(echo "$now - $since > $limit" | bc)" = 1 ] && { echo "- none"; return; }
    sleep 0.05
  done
}

# The picture that covers most of the screen (or its part) once the first has settled: a
# fade's dark steps and a blurred fill can pass for other pictures' colours.
settled_picture() {
  local range=$1 shot="$work/settled.png"
  sleep 3
  import -window root "$shot" 2> /dev/null
  if [ $# -gt 1 ]; then
    for part in "${@:2}"; do "${pictures_py[@]}" find "$shot" $range $part; done
  else
    "${pictures_py[@]}" find "$shot" $range
  fi
}

# PEERS names some of them (PEERS="lumisca feh").
read -r -a peers <<< "${PEERS:-lumisca-hack lumisca feh glslideshow carousel photopile}"
camera_range="0 $((count - 1))"
declare -A first cpu rss formats order monitors
for peer in "${peers[@]}"; do
  echo "$peer ..." >&2
  rm -rf "$work/home-$peer"
  # Three starts: the first is timed and measured, each says which picture came first.
  starts=()
  for n in 1 2 3; do
    start_x
    since=$(date +%s.%N)
    pid=$(start_peer "$peer" "$camera")
    read -r took picture < <(first_picture "$since" 60 "$camera_range")
    [ "$picture" != none ] && picture=$(settled_picture "$camera_range")
    starts+=("$picture")
    if [ $n = 1 ]; then
      [ "$took" = - ] && first[$peer]="none in 60 s" || first[$peer]=$(printf '%.2f s' "$took")
      if [ "$picture" != none ]; then
        before=$(ticks_of "$pid")
        sleep "$seconds"
        after=$(ticks_of "$pid")
        cpu[$peer]=$(echo "scale=1; ($after - $before) * 100 / $(getconf CLK_TCK) / $seconds" | bc)
      fi
      rss[$peer]=$(($(peak_kb "$pid") / 1024))
    fi
    stop_peer "$pid"
    stop_x
  done
  order[$peer]="${starts[*]}"
  # Each format in a home of its own: what the peer shows first, from a folder of one picture.
  shown="" number=$count
  for format in JPEG PNG WebP TIFF GIF HEIC AVIF; do
    start_x
    since=$(date +%s.%N)
    rm -rf "$work/home-$peer-$format"
    pid=$(start_peer "$peer" "$work/pictures/formats/$format" "$peer-$format")
    read -r took picture < <(first_picture "$since" 12 "$number $number")
    cp "$work/shot.png" "$work/shots/$peer-$format.png"
    stop_peer "$pid"
    stop_x
    [ "$picture" != none ] && shown="$shown${shown:+ }$format"
    number=$((number + 1))
  done
  formats[$peer]=${shown:-none}

  # Two monitors side by side: each shows a picture of its own, one picture lies across
  # both, or one stays empty.
  start_x 3840x1080 2
  since=$(date +%s.%N)
  rm -rf "$work/home-$peer-monitors"
  pid=$(start_peer "$peer" "$camera" "$peer-monitors")
  read -r took picture < <(first_picture "$since" 30 "$camera_range")
  left=none right=none
  [ "$picture" != none ] && { read -r left; read -r right; } < <(settled_picture "$camera_range" "0 1920" "1920 3840")
  stop_peer "$pid"
  stop_x
  if [ "$left" = none ] || [ "$right" = none ]; then
    [ "$left$right" = nonenone ] && monitors[$peer]="0 of 2" || monitors[$peer]="1 of 2"
  elif [ "$left" = "$right" ]; then
    monitors[$peer]="1 across 2"
  else
    monitors[$peer]="2 of 2"
  fi
done

printf '| %-13s | %-14s | %-7s | %-8s | %-28s | %-17s | %-8s |\n' program "first picture" "CPU %" \
  "peak RSS" "formats shown" "first of 3 starts" monitors
printf '|%s|\n' "---------------|----------------|---------|----------|------------------------------|-------------------|----------"
for peer in "${peers[@]}"; do
  printf '| %-13s | %-14s | %-7s | %-8s | %-28s | %-17s | %-8s |\n' "$peer" "${first[$peer]}" \
    "${cpu[$peer]:--}" "${rss[$peer]} MB" "${formats[$peer]}" "${order[$peer]}" "${monitors[$peer]}"
done
