#!/usr/bin/env bash
# The whole test suite, from a fresh machine: installs the packages, builds twice (warnings
# as errors; AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test in both.
# The sanitizer build also replays every fuzz corpus; the first one runs each benchmark once
# at a small size.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
jobs=$(nproc)

"$here/setup.sh" "$top/build/ci" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWINHOST_WERROR=ON
"$here/setup.sh" "$top/build/asan" -DCMAKE_BUILD_TYPE=Debug -DWINHOST_WERROR=ON -DWINHOST_SANITIZE=ON

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
ctest --test-dir "$top/build/ci" -j "$jobs" --output-on-failure || status=1
ctest --test-dir "$top/build/asan" -j "$jobs" --output-on-failure || status=1
exit $status
