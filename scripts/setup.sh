#!/usr/bin/env bash
# Installs what the project needs on a Debian 12 machine, then configures and builds one
# build folder. Usage: scripts/setup.sh <build-dir> [cmake options...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=${1:?usage: setup.sh <build-dir> [cmake options...]}
shift

packages=$(grep -v '^#' "$here/packages.txt" | tr '\n' ' ')
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "installing:$missing"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  # Another install may hold the package lock for a while; wait for it rather than fail.
  apt_wait="-o DPkg::Lock::Timeout=600"
  # wine32 is an i386 package. The architecture is added before anything is installed, and
  # everything comes in one install, because on a fresh machine i386 packages upgrade some
  # base packages that other packages of the list depend on.
  if grep -qx wine32 "$here/packages.txt" && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo_cmd dpkg --add-architecture i386
  fi
  $sudo_cmd apt-get $apt_wait update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get $apt_wait install -y -qq $missing
fi

cmake -S "$top" -B "$build" -G Ninja "$@"
cmake --build "$build" -j "${WINHOST_JOBS:-$(nproc)}"
