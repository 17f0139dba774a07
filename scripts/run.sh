#!/usr/bin/env bash
# Runs the screen saver in saver mode on the sample pictures the repository ships: in a
# window when a display is available, headless otherwise.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
"$here/setup.sh" "$top/build/run" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWINHOST_BUILD_TESTS=OFF -DWINHOST_BUILD_BENCH=OFF
exec "$here/run-saver.sh" "$top/build/run" "$@"
