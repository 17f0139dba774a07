#!/usr/bin/env bash
# The export check against the built library and a list that differs from it in the three
# ways the check must catch: a symbol the library exports that the list lost, a listed one
# the library does not have, and one listed under the other symbol version. The check must
# name exactly those three and fail.
# Usage: stray_symbols_test.sh <library> <list>
set -u
here=$(cd "$(dirname "$0")" && pwd)
library=$1 list=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/winhost-exports-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
# GetTickCount leaves the list, NoSuchCall joins it, and ClockNow moves from
# WINHOST_PRIVATE to the top of WINHOST_1.
grep -vxF -e GetTickCount -e 'winhost::ClockNow()' "$list" |
  sed -e '/^\[WINHOST_1\]$/a winhost::ClockNow()' -e '$a NoSuchCall' > "$work/list.txt"
out=$(python3 "$here/check_exported_symbols.py" "$library" "$work/list.txt")
status=$?
echo "$out"
if [ "$status" -ne 1 ]; then
  echo "the check exited with $status, not 1"
  exit 1
fi
diff <(grep -v ' differences between ' <<< "$out") - << 'END' || exit 1
exported but not listed: GetTickCount
exported under WINHOST_PRIVATE, listed under WINHOST_1: winhost::ClockNow()
listed but not exported: NoSuchCall
END
echo "the check names the stray, the missing and the misplaced symbol and fails"
