#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs every installed program from there, with
# nothing of the build tree on the library path: each must find its libraries through its
# own RUNPATH, which must name the prefix and never the build tree: a program's names the
# prefix's library folder (lib, or lib/<triplet> in a /usr build), a library's its own.
# Usage: installed_programs_test.sh <build folder> <sample pictures folder> <library folder>
set -u
build=$(cd "$1" && pwd) samples=$2 libdir=$3
work=$(realpath "$(mktemp -d "${TMPDIR:-/tmp}/winhost-install-XXXXXX")") || exit 1
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail=0
problem() { echo "FAIL: $*"; fail=1; }

cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }

# The RUNPATH each installed file must carry.
expected_runpath() {
  case $1 in
    "$prefix/bin/lumisca") echo "\$ORIGIN/../$libdir:\$ORIGIN/../$libdir/lumisca" ;;
    "$prefix/bin/"*) echo "\$ORIGIN/../$libdir" ;;
    "$prefix/$libdir/lumisca/"*) echo '$ORIGIN/..' ;;
    "$prefix/$libdir/winhost/"*) echo '' ;;  # the build tool needs none of the libraries
    *) echo '$ORIGIN' ;;
  esac
}

# Every program and library: its RUNPATH, nothing of the build tree, and every library it
# needs resolved (the project's own inside the prefix).
elves=0
for file in "$prefix"/bin/* "$prefix/$libdir"/*.so* "$prefix/$libdir"/lumisca/*.so* "$prefix/$libdir"/winhost/*; do
  [ -f "$file" ] && [ ! -L "$file" ] || continue
  [ "$(head -c 4 "$file")" = $'\x7fELF' ] || continue
  elves=$((elves + 1))
  dynamic=$(readelf -d "$file")
  runpath=$(sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p' <<< "$dynamic")
  [ "$runpath" = "$(expected_runpath "$file")" ] || problem "$file has RUNPATH '$runpath'"
  grep -q '(RPATH)' <<< "$dynamic" && problem "$file has an RPATH"
  grep -qF "$build" <<< "$dynamic" && problem "$file names the build tree"
  libraries=$(env -u LD_LIBRARY_PATH ldd "$file")
  grep -q 'not found' <<< "$libraries" && problem "$file: $(grep 'not found' <<< "$libraries")"
  while read -r name _ path _; do
    case $(realpath -m "$path") in "$prefix/$libdir"/*) ;; *) problem "$file loads $name from '$path'" ;; esac
  done < <(grep -E '^\s*lib(winhost|pcdlib|piclib|zebinfo)' <<< "$libraries")
done
[ "$elves" -ge 8 ] || problem "only $elves programs and libraries were installed"
# The libraries other programs link are known by their major version.
for library in winhost zebinfo; do
  soname=$(readelf -d "$prefix/$libdir/lib$library.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [ "$soname" = "lib$library.so.0" ] && [ -f "$prefix/$libdir/$soname" ] ||
    problem "lib$library.so has the SONAME '$soname'"
done
for link in lumisca.scr:lumisca ULMSAVE.EXE:ulmsave; do
  [ "$(readlink "$prefix/bin/${link%%:*}")" = "${link#*:}" ] ||
    problem "${link%%:*} is not a link to the installed ${link#*:}"
done

# A machine with one picture, and an empty folder to run in.
machine=$work/machine
mkdir -p "$machine/drive_c/WINDOWS" "$machine/drive_c/PICTURES" "$machine/drive_c/SPOOL" "$work/run"
cp "$samples/aurora.bmp" "$machine/drive_c/PICTURES/"
printf 'ULMAR document\n' > "$machine/drive_c/SPOOL/ULM0001.TMP"
printf '[machine]\nwindows = C:\\WINDOWS\n[drive C]\npath = drive_c\nkind = fixed\n' > "$machine/machine.ini"

# run <name> <expected status> <script text> <program> [arguments...]: headless, from the
# empty folder, with only the prefix to load from.
run() {
  local name=$1 expected=$2 script=$3 status
  shift 3
  printf '%s' "$script" > "$work/$name.script"
  (cd "$work/run" && env -u LD_LIBRARY_PATH -u LD_PRELOAD WINHOST_DESKTOP=headless \
    WINHOST_PREFIX="$machine" WINHOST_SCRIPT="$work/$name.script" WINHOST_LOG="$work/$name.log" \
    "$@" > "$work/$name.out" 2>&1)
  status=$?
  if [ "$status" -ne "$expected" ]; then
    problem "$name exited with $status, not $expected"
    cat "$work/$name.out" "$work/$name.log" 2> /dev/null
    return 1
  fi
}
expect_line() {
  grep -qF -- "$2" "$work/$1" || { problem "$1 has no line '$2'"; cat "$work/$1"; }
}

# The saver for a scripted second, then a key ends it.
run saver 0 $'at 1000 key SPACE\n' "$prefix/bin/lumisca.scr" /s &&
  expect_line saver.log 'class="WindowsScreenSaverClass"' && expect_line saver.log '1000 exit code=0'
# The host with no operation explains its usage; with one it loads the library and calls it.
run zebinfo_usage 64 '' "$prefix/bin/zebinfo" &&
  expect_line zebinfo_usage.out 'usage: zebinfo OPERATION [ARGUMENT ...]'
run zebinfo_call 0 '' "$prefix/bin/zebinfo" ___EXPORTEDSTUB && expect_line zebinfo_call.out 'result=0'
# The Save As helper, under the name the driver starts it by, cancelled: the file stays.
run ulmsave 0 $'when savefile cancel\n' "$prefix/bin/ULMSAVE.EXE" '/SC:\' '/TC:\SPOOL\ULM0001.TMP' &&
  expect_line ulmsave.log 'savefile cancel'
[ -f "$machine/drive_c/SPOOL/ULM0001.TMP" ] || problem "the cancelled save removed the driver's file"

[ $fail -eq 0 ] && echo "$elves installed programs and libraries start from the prefix alone"
exit $fail
