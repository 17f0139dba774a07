#!/usr/bin/env bash
# The programs see only winhost: no file of theirs includes a Linux, C-library file,
# directory or clock header, nor a library that winhost wraps.
set -u
top=${1:-.}
cd "$top" || exit 2
forbidden='unistd\.h|dirent\.h|fcntl\.h|sys/[a-z_]+\.h|filesystem|fstream|iostream|cstdio|stdio\.h|chrono|ctime|time\.h|thread|SDL[^>]*|ft2build\.h|fontconfig/[^>]*|png\.h|dlfcn\.h|signal\.h|csignal|pthread\.h|stdlib\.h|cstdlib'
hits=$(grep -rnE "^\s*#\s*include\s*<(${forbidden})>" saver zebinfo ulmsave pcdlib \
         --include='*.c' --include='*.cc' --include='*.cpp' --include='*.h' --include='*.hpp' 2>/dev/null)
if [ -n "$hits" ]; then
  echo "program files include host headers; they must reach the machine through winhost:"
  echo "$hits"
  exit 1
fi
echo "program includes: only winhost and the language's own headers"
