#!/usr/bin/env bash
# The Debian packages as a new user meets them: built the way the README says
# (scripts/packages.sh), held to lintian (any error or warning fails), installed with apt
# into a clean Debian 12 system made from this machine's own apt sources, and run there by
# an ordinary user: the saver on a folder of JPEG, PNG, WebP, TIFF and GIF pictures
# (headless, scripted), the hack on the root window of a virtual X server, zebinfo, ulmsave
# cancelled, and a C program and a CMake program built against libwinhost-dev.
#
# The clean system's tarball is made once per machine and kept, with apt's downloads, in
# WINHOST_CI_CACHE (default /var/cache/winhost-ci); every run unpacks a fresh copy.
# Needs root (or sudo) for the chroot. Usage: scripts/clean-root-test.sh [<packages-dir>]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
out=${1:-$top/build/packages}
cache=${WINHOST_CI_CACHE:-/var/cache/winhost-ci}
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"

step() { echo "--- $* ($SECONDS s)"; }
fail=0
problem() {
  echo "FAIL: $*"
  fail=1
}

step "building the packages"
"$here/packages.sh" "$out"
version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)

step "lintian"
# lintian leaves its ELF databases in the temporary folder: one of its own, removed after.
lintian_tmp=$(mktemp -d "${TMPDIR:-/tmp}/winhost-lintian-XXXXXX")
TMPDIR=$lintian_tmp lintian --fail-on error,warning --display-info "$out"/*.changes ||
  problem "lintian reports errors or warnings"
rm -rf "$lintian_tmp"

# The clean system: what mmdebstrap's apt variant installs, and the tools the user's own
# programs are built and shown with. None of the packages' run-time libraries are in it:
# apt brings them from the packages' dependencies, or the programs do not start.
base_packages="build-essential,cmake,pkg-config,xvfb,xauth,binutils-mingw-w64-x86-64"
sources=""
for candidate in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list; do
  if [ -s "$candidate" ]; then
    sources=$candidate
    break
  fi
done
[ -n "$sources" ] || { echo "no apt sources on this machine"; exit 1; }
key=$( (cat "$sources"; echo "bookworm $base_packages") | sha256sum | cut -c1-12)
tarball=$cache/bookworm-$key.tar
$sudo_cmd mkdir -p "$cache/archives/partial"
if [ ! -s "$tarball" ]; then
  step "making the clean Debian 12 system (kept in $tarball)"
  # Made under another name and renamed, so that a run cut short leaves no half tarball.
  $sudo_cmd mmdebstrap --quiet --variant=apt --include="$base_packages" bookworm \
    "$cache/making-$key.tar" "$sources"
  $sudo_cmd mv "$cache/making-$key.tar" "$tarball"
  # A system made for other sources or packages is not used again.
  $sudo_cmd find "$cache" -maxdepth 1 -name 'bookworm-*.tar' ! -name "$(basename "$tarball")" -delete
fi

root=$(mktemp -d "${TMPDIR:-/tmp}/winhost-clean-root-XXXXXX")
mounted=()
xvfb_pid=""
cleanup() {
  [ -z "$xvfb_pid" ] || $sudo_cmd kill "$xvfb_pid" 2> /dev/null || true
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do $sudo_cmd umount "${mounted[i]}" || true; done
  $sudo_cmd rm -rf "$root"
}
trap cleanup EXIT
step "unpacking the clean system"
$sudo_cmd tar -xpf "$tarball" -C "$root" --numeric-owner
for mount in proc dev var/cache/apt/archives; do
  case $mount in
    proc) $sudo_cmd mount -t proc proc "$root/proc" ;;
    dev) $sudo_cmd mount --bind /dev "$root/dev" ;;
    *) $sudo_cmd mount --bind "$cache/archives" "$root/$mount" ;;
  esac
  mounted+=("$root/$mount")
done
$sudo_cmd cp /etc/resolv.conf "$root/etc/resolv.conf"
in_root() { $sudo_cmd chroot "$root" "$@"; }

step "installing the packages with apt"
$sudo_cmd mkdir -p "$root/tmp/packages"
for deb in "$out"/*.deb; do
  case $deb in *-dbgsym_*) ;; *) $sudo_cmd cp "$deb" "$root/tmp/packages/" ;; esac
done
in_root apt-get -qq update
in_root env DEBIAN_FRONTEND=noninteractive sh -c \
  'apt-get -qq install -y --no-install-recommends /tmp/packages/*.deb' > "$out/apt-install.log" 2>&1 ||
  { tail -30 "$out/apt-install.log"; echo "the packages do not install"; exit 1; }

# An ordinary user with pictures of every kind, the daemon's settings naming them, a
# machine for ulmsave, and the sources of the two programs built against the -dev package.
in_root useradd --create-home --shell /bin/bash tester
home=$root/home/tester
fixtures=$(mktemp -d "${TMPDIR:-/tmp}/winhost-clean-fixtures-XXXXXX")
mkdir -p "$fixtures/Pictures" "$fixtures/snapshots" "$fixtures/ulm/drive_c/WINDOWS" \
  "$fixtures/ulm/drive_c/SPOOL"
/usr/bin/python3 - "$fixtures/Pictures" << 'PY'
import sys
from PIL import Image, ImageDraw
kinds = [("JPEG", "jpg"), ("PNG", "png"), ("WEBP", "webp"), ("TIFF", "tif"), ("GIF", "gif")]
for i, (kind, extension) in enumerate(kinds):
    picture = Image.new("RGB", (320, 240), (40 * i, 200 - 30 * i, 90))
    ImageDraw.Draw(picture).ellipse((60, 40, 260, 200), fill=(255, 255 - 50 * i, 50 * i))
    picture.save("%s/photo%d.%s" % (sys.argv[1], i, extension), kind)
PY
echo 'imageDirectory:	~/Pictures' > "$fixtures/.xscreensaver"
printf '[machine]\nwindows = C:\\WINDOWS\n[drive C]\npath = drive_c\nkind = fixed\n' > "$fixtures/ulm/machine.ini"
printf 'ULMAR document\n' > "$fixtures/ulm/drive_c/SPOOL/ULM0001.TMP"
printf 'when savefile cancel\n' > "$fixtures/ulm/cancel.script"
cp "$top/tests/zebinfo/c_host.c" "$fixtures/"
cp -r "$top/tests/platform/user/resources/outside" "$fixtures/outside"
mkdir -p "$fixtures/c-cmake"
cat > "$fixtures/c-cmake/CMakeLists.txt" << 'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(c_host LANGUAGES C)
find_package(winhost REQUIRED)
add_executable(c_host ../c_host.c)
target_link_libraries(c_host PRIVATE winhost::zebinfo)
CMAKE
{
  for t in $(seq 700 700 14000); do echo "at $t snapshot shown-$t"; done
  echo "at 14500 key SPACE"
} > "$fixtures/pictures.script"
$sudo_cmd cp -a "$fixtures/." "$home/"
rm -rf "$fixtures"
in_root chown -R tester:tester /home/tester
as_user() {
  $sudo_cmd chroot --userspec=tester:tester "$root" env -i HOME=/home/tester USER=tester \
    LOGNAME=tester PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 "$@"
}
# run <name> <expected status> <command...>: as the user, output kept in <name>.out.
run() {
  local name=$1 expected=$2 status=0
  shift 2
  as_user "$@" > "$out/$name.out" 2>&1 || status=$?
  if [ "$status" -ne "$expected" ]; then
    problem "$name ended with $status, not $expected:"
    head -20 "$out/$name.out"
    return 1
  fi
}
# The pictures whose colour shows in the screens kept in a folder.
pictures_seen() {
  /usr/bin/python3 - "$1" << 'PY'
import glob, sys
from PIL import Image
wanted = {"photo%d" % i: (255, 255 - 50 * i, 50 * i) for i in range(5)}
seen = set()
for screen in glob.glob(sys.argv[1] + "/*.png"):
    colours = Image.open(screen).convert("RGB").getcolors(1 << 22) or []
    for name, colour in wanted.items():
        if any(n > 500 and all(abs(a - b) <= 12 for a, b in zip(rgb, colour)) for n, rgb in colours):
            seen.add(name)
print(" ".join(sorted(seen)))
PY
}

step "running the programs as an ordinary user"
run version 0 lumisca --version &&
  { [ "$(cat "$out/version.out")" = "lumisca $version" ] || problem "lumisca --version says '$(cat "$out/version.out")'"; }
run no-display 94 lumisca --pictures /home/tester/Pictures &&
  { grep -q "cannot open display" "$out/no-display.out" || problem "no display, and no word of it"; }

# The saver on the folder for a scripted 14 seconds: every kind of picture is shown.
run pictures 0 env WINHOST_DESKTOP=headless WINHOST_SCRIPT=/home/tester/pictures.script \
  WINHOST_SNAPSHOT=/home/tester/snapshots WINHOST_LOG=/home/tester/pictures.log \
  lumisca --pictures /home/tester/Pictures --slide-time 1 &&
  {
    seen=$(pictures_seen "$home/snapshots")
    [ "$seen" = "photo0 photo1 photo2 photo3 photo4" ] ||
      problem "the saver showed only '$seen' of the JPEG, PNG, WebP, TIFF and GIF pictures"
  }

# The hack, as the daemon starts it, on the root window of a virtual X server (run in the
# clean system by the user): it draws the daemon's image folder and ends cleanly on SIGTERM.
$sudo_cmd mkdir -p "$root/tmp/.X11-unix" "$home/fb"
$sudo_cmd chmod 1777 "$root/tmp/.X11-unix"
in_root chown tester:tester /home/tester/fb
# The server picks a display number free on this machine (the chroot shares its sockets).
as_user sh -c 'exec Xvfb -displayfd 3 -screen 0 800x600x24 -fbdir ~/fb -nolisten tcp 3> ~/display' \
  > "$out/xvfb.out" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$home/display" ] && break; sleep 0.1; done
if [ -s "$home/display" ]; then
  as_user env DISPLAY=":$(cat "$home/display")" timeout --preserve-status -s TERM 7 /usr/libexec/xscreensaver/lumisca -root \
    --slide-time 1 > "$out/hack.out" 2>&1 &
  hack_pid=$!
  for i in $(seq 12); do
    sleep 0.5
    $sudo_cmd cp "$home/fb/Xvfb_screen0" "$out/hack-screen-$i.xwd" 2> /dev/null || true
  done
  status=0
  wait "$hack_pid" || status=$?
  [ "$status" -eq 0 ] || { problem "the hack ended with $status after SIGTERM:"; head -20 "$out/hack.out"; }
  screens=$(mktemp -d "${TMPDIR:-/tmp}/winhost-hack-screens-XXXXXX")
  for shot in "$out"/hack-screen-*.xwd; do convert "xwd:$shot" "$screens/$(basename "$shot" .xwd).png"; done
  rm -f "$out"/hack-screen-*.xwd
  seen=$(pictures_seen "$screens")
  rm -rf "$screens"
  echo "the hack drew $seen"
  [ "$(wc -w <<< "$seen")" -ge 2 ] || problem "the hack drew only '$seen' on the root window"
else
  problem "Xvfb did not start in the clean system: $(head -5 "$out/xvfb.out")"
fi
$sudo_cmd kill "$xvfb_pid" 2> /dev/null || true
wait "$xvfb_pid" 2> /dev/null || true
xvfb_pid=""

run zebinfo 0 env WINHOST_DESKTOP=headless zebinfo ___EXPORTEDSTUB &&
  { grep -qx "result=0" "$out/zebinfo.out" || problem "zebinfo printed '$(cat "$out/zebinfo.out")'"; }
run ulmsave 0 env WINHOST_DESKTOP=headless WINHOST_PREFIX=/home/tester/ulm \
  WINHOST_SCRIPT=/home/tester/ulm/cancel.script WINHOST_LOG=/home/tester/ulm.log \
  ULMSAVE.EXE '/SC:\' '/TC:\SPOOL\ULM0001.TMP' &&
  {
    grep -q "savefile cancel" "$home/ulm.log" || problem "ulmsave's transcript shows no cancelled Save As"
    [ -f "$home/ulm/drive_c/SPOOL/ULM0001.TMP" ] || problem "the cancelled save removed the driver's file"
  }

# A C program with pkg-config's zebinfo.pc and with the CMake package's winhost::zebinfo,
# and a C++ program with the CMake package (its own resource script and module
# definition), each built and run.
run c-build 0 sh -c 'cc -std=c99 -Wall -Wextra -Werror -o ~/c_host ~/c_host.c $(pkg-config --cflags --libs zebinfo)' &&
  run c-run 0 env WINHOST_DESKTOP=headless WINHOST_PREFIX=/home/tester/c-machine /home/tester/c_host &&
  { grep -qx "stub=0 installed=0" "$out/c-run.out" || problem "the C program printed '$(cat "$out/c-run.out")'"; }
run c-cmake-build 0 sh -c 'cmake -S ~/c-cmake -B ~/c-cmake-build && cmake --build ~/c-cmake-build' &&
  run c-cmake-run 0 env WINHOST_DESKTOP=headless WINHOST_PREFIX=/home/tester/c-machine /home/tester/c-cmake-build/c_host &&
  { grep -qx "stub=0 installed=0" "$out/c-cmake-run.out" || problem "the C program built with CMake printed '$(cat "$out/c-cmake-run.out")'"; }
run cmake-configure 0 cmake -S /home/tester/outside -B /home/tester/outside-build &&
  run cmake-build 0 cmake --build /home/tester/outside-build &&
  run cmake-run 13 env WINHOST_DESKTOP=headless WINHOST_SCRIPT=/home/tester/outside/outside_script.txt \
    WINHOST_PREFIX=/home/tester/outside-machine /home/tester/outside-build/outside_program

step "package sizes"
for deb in "$out"/*.deb; do
  printf '%-40s %8s bytes, installed %6s KiB\n' "$(basename "$deb")" "$(stat -c %s "$deb")" \
    "$(dpkg-deb -f "$deb" Installed-Size)"
done
[ $fail -eq 0 ] && echo "the packages install on a clean Debian 12 and their programs run there"
exit $fail
