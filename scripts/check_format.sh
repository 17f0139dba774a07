#!/usr/bin/env bash
# Fails when a C++ source of the tree drifts from the repository's .clang-format, naming
# each file and where. clang-format 14 is the one the format is written for; another version
# formats some constructs differently. Fuzz corpora and test fixtures are inputs kept byte
# for byte, and build trees are not sources: neither is checked.
# Usage: scripts/check_format.sh [<top>]
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$top"

formatter=""
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" > /dev/null &&
     "$candidate" --version | grep -q 'version 14\.'; then
    formatter=$candidate
    break
  fi
done
if [ -z "$formatter" ]; then
  echo "clang-format 14 is not installed (scripts/packages.txt lists it)"
  exit 2
fi

# The sources git knows of, or, outside a checkout, those below the top but the build trees.
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  list() { git ls-files -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp'; }
else
  list() {
    find . -path ./build -prune -o -type f \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' \
      -o -name '*.h' -o -name '*.hpp' \) -print | sed 's|^\./||'
  }
fi
mapfile -t files < <(list | grep -Ev '(^|/)corpus/|(^|/)fixture/' | sort)

# Four formatters at a time; each drifting place is reported as "file:line:col: error: ...".
status=0
out=$(printf '%s\0' "${files[@]}" |
      xargs -0 -P 4 -n 25 "$formatter" --dry-run -Werror 2>&1) || status=$?
drifts=$(grep -E '^[^ :]+:[0-9]+:[0-9]+: error: code should be clang-formatted' <<< "$out" || true)
if [ -n "$drifts" ]; then
  # The first drifting place of each file.
  sort -t: -k1,1 -k2,2n -k3,3n <<< "$drifts" | awk -F: '$1 != last { print $1 ":" $2 ": drifts from .clang-format"; last = $1 }'
  count=$(cut -d: -f1 <<< "$drifts" | sort -u | wc -l)
  echo "$count of ${#files[@]} sources drift from .clang-format (clang-format -i fixes them)"
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "clang-format failed:"
  echo "$out"
  exit 2
fi
echo "format: all ${#files[@]} sources follow .clang-format"
