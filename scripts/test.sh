#!/usr/bin/env bash
# The whole test suite, from a fresh machine: installs the packages, builds twice (warnings
# as errors; AddressSanitizer and UndefinedBehaviorSanitizer), checks that the sources follow
# .clang-format, and runs every test in both builds.
# The sanitizer build also replays every fuzz corpus; the first one runs each benchmark once
# at a small size. Then the same sources as Win32 programs, tested under Wine
# (scripts/windows.sh). Between the two, the Debian packages are built, held to lintian,
# installed into a clean Debian 12 system and run there (scripts/clean-root-test.sh).
# Each stage prints how long it took. WINHOST_JOBS sets how many compilers
# and tests run at once (default: the processors, at most 8).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
processors=$(nproc)
export WINHOST_JOBS=${WINHOST_JOBS:-$((processors < 8 ? processors : 8))}

# Everything the tests leave in the temporary folder goes with this run, pass or fail.
# What a test leaves behind is named first, so that a leak shows.
run_tmp=$(mktemp -d "${TMPDIR:-/tmp}/winhost-ci-XXXXXX")
left_behind() {
  local left
  left=$(ls -A "$run_tmp" 2> /dev/null | head -20)
  [ -z "$left" ] || printf 'left in the temporary folder by the tests:\n%s\n' "$left"
  rm -rf "$run_tmp"
}
trap left_behind EXIT
# Tests that drop root to run a program as an ordinary user reach their machine through it.
chmod 755 "$run_tmp"
export TMPDIR=$run_tmp

started=$SECONDS
stage() {
  local name=$1 begin=$SECONDS status=0
  shift
  echo "=== $name"
  "$@" || status=$?
  echo "=== $name: $((SECONDS - begin)) s$([ $status -eq 0 ] || echo ", failed ($status)")"
  return $status
}

stage "set up and build build/ci" \
  "$here/setup.sh" "$top/build/ci" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWINHOST_WERROR=ON
stage "set up and build build/asan" \
  "$here/setup.sh" "$top/build/asan" -DCMAKE_BUILD_TYPE=Debug -DWINHOST_WERROR=ON -DWINHOST_SANITIZE=ON

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
stage "formatting" "$here/check_format.sh" "$top" || status=1
stage "tests in build/ci" ctest --test-dir "$top/build/ci" -j "$WINHOST_JOBS" --output-on-failure || status=1
stage "tests in build/asan" ctest --test-dir "$top/build/asan" -j "$WINHOST_JOBS" --output-on-failure || status=1
stage "Debian packages in a clean Debian 12" "$here/clean-root-test.sh" "$top/build/packages" || status=1
stage "Win32 builds and Wine tests" "$here/windows.sh" "$top/build/ci" || status=1
echo "=== all: $((SECONDS - started)) s"
exit $status
