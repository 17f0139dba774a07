#!/usr/bin/env bash
# Starts the screen saver in saver mode ("lumisca /s") on a machine made from the sample
# pictures: drive C holds them in C:\PICTURES, and the saver, finding no CD-ROM drive,
# shows them from its default disk, the root of drive C. In a window when a display is
# available, headless otherwise. Usage: scripts/run-saver.sh <build-dir> [lumisca arguments]
# (the arguments default to /s). WINHOST_PREFIX, when set, names a prefix to use as it is.
# Without a display the saver runs headless only when asked to, so this asks for it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=${1:?usage: run-saver.sh <build-dir> [lumisca arguments]}
shift
program="$build/saver/lumisca"
if [ ! -x "$program" ]; then
  cmake --build "$build" --target lumisca
fi

if [ -z "${WINHOST_PREFIX:-}" ]; then
  prefix="$build/saver-prefix"
  mkdir -p "$prefix/drive_c/WINDOWS" "$prefix/drive_c/PICTURES"
  cp -f "$top"/samples/pictures/* "$prefix/drive_c/PICTURES/"
  cat > "$prefix/machine.ini" <<'INI'
; The sample machine: drive C with the pictures, no CD-ROM drive.
[machine]
windows = C:\WINDOWS
tempdrive = C

[drive C]
path = drive_c
kind = fixed
INI
  if [ ! -f "$prefix/drive_c/WINDOWS/CONTROL.INI" ]; then
    cat > "$prefix/drive_c/WINDOWS/CONTROL.INI" <<'INI'
[Screen Saver.Tavex Lumisca]
Transitions=TRUE
ShowFileName=TRUE
SlideTime=5
INI
  fi
  export WINHOST_PREFIX="$prefix"
fi

if [ "$#" -eq 0 ]; then
  set -- /s
fi

# Headless, with nothing to press a key: a scripted half minute that leaves snapshots of
# what the screen showed in <build-dir>/saver-snapshots, then the key that closes the saver.
desktop=${WINHOST_DESKTOP:-}
if [ -z "$desktop" ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  desktop=headless
  echo "no display: running headless"
fi
[ -z "$desktop" ] || export WINHOST_DESKTOP="$desktop"
if [ "$desktop" = headless ] && [ -z "${WINHOST_SCRIPT:-}" ]; then
  snapshots="$build/saver-snapshots"
  mkdir -p "$snapshots"
  script="$build/saver-demo.script"
  {
    for t in 2000 6000 10000 14000 18000 22000 26000; do echo "at $t snapshot screen-$t"; done
    echo "at 30000 key SPACE"
  } > "$script"
  export WINHOST_SCRIPT="$script" WINHOST_SNAPSHOT="$snapshots"
  echo "headless: snapshots go to $snapshots"
fi
exec "$program" "$@"
