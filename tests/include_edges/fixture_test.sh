#!/usr/bin/env bash
# The layering check on a tiny tree, against the tree's own table: among includes the table
# allows (inside a folder, down a rule, down several, through "../", angle includes of
# winhost, one the build generates) stand four back edges. The check must name exactly
# those, each as file:line: folder -> folder, and fail.
set -u
here=$(cd "$(dirname "$0")" && pwd)
out=$(python3 "$here/../check_include_edges.py" "$here/fixture" "$here/../include_edges.txt")
status=$?
echo "$out"
if [ "$status" -ne 1 ]; then
  echo "the check exited with $status, not 1"
  exit 1
fi
grep -v ' includes cross the layering of ' <<< "$out" | diff - "$here/expected.txt" || exit 1
echo "the check names every back edge of the fixture and fails"
