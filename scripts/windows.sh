#!/usr/bin/env bash
# The Win32 builds: configures and builds both targets (i686, the primary one, and x86_64)
# with mingw-w64, runs the layer's tests through Wine, makes the zip of each target, and
# runs the end-to-end script under Wine on a private X server. Wine prefixes live in a
# temporary folder, never in the user's own. Usage: scripts/windows.sh [<Linux build>]
# (the Linux build, when given, is the winhost run the saver's screen is compared with).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
linux_build=${1:-}
jobs=${WINHOST_JOBS:-$(nproc)}
wine_home=$(mktemp -d "${TMPDIR:-/tmp}/wine-tests.XXXXXX")
trap 'for p in "$wine_home"/prefix-*; do WINEPREFIX=$p wineserver -k 2>/dev/null || true; done; rm -rf "$wine_home"' EXIT

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine puts its server's socket folder in TMPDIR and leaves it there: this run's go with it.
export TMPDIR=$wine_home
cd "$top"
for target in i686 x86_64; do
    prefix="$wine_home/prefix-$target"
    cmake --preset "windows-$target" -DWINHOST_WINEPREFIX="$prefix" >/dev/null
    cmake --build --preset "windows-$target" -j "$jobs"
    # A prefix made before the tests start, so that the first test does not wait for it.
    WINEPREFIX="$prefix" wineboot -i >/dev/null 2>&1
    WINEPREFIX="$prefix" wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog \
        /t REG_DWORD /d 0 /f >/dev/null 2>&1
    ctest --preset "windows-$target" -j "$jobs"
    (cd "build/windows-$target" && cpack -G ZIP >/dev/null && ls -1 ./*.zip)
done
"$here/wine-e2e.sh" build/windows-i686 build/windows-x86_64 "$linux_build"
