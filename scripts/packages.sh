#!/usr/bin/env bash
# Builds the Debian packages (dpkg-buildpackage -us -uc -b) from a copy of the source tree,
# so that nothing is written beside the repository, and leaves the .deb files, the
# .buildinfo and the .changes in <out-dir>. Usage: scripts/packages.sh <out-dir>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
out=${1:?usage: packages.sh <out-dir>}
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/winhost-packages-XXXXXX")
trap 'rm -rf "$work"' EXIT
version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
tree=$work/lumisca-$version
mkdir -p "$tree"
# The files git knows and those not yet added, without build folders.
(cd "$top" && git ls-files -z --cached --others --exclude-standard | grep -zv '^build/' |
  xargs -0 tar -cf - --no-recursion) | tar -xf - -C "$tree"

(cd "$tree" && DEB_BUILD_OPTIONS="parallel=${WINHOST_JOBS:-$(nproc)} ${DEB_BUILD_OPTIONS:-}" \
  dpkg-buildpackage -us -uc -b) > "$out/build.log" 2>&1 ||
  { tail -60 "$out/build.log"; echo "the packages did not build: $out/build.log"; exit 1; }
rm -f "$out"/*.deb "$out"/*.ddeb "$out"/*.changes "$out"/*.buildinfo
mv "$work"/*.deb "$work"/*.changes "$work"/*.buildinfo "$out"/
ls -l "$out"/*.deb
