#!/usr/bin/env bash
# The programs as a person meets them on a Linux command line: --help and --version are
# answered at once (no machine is made, no display is needed); an unknown --switch in a
# front-end run is one line naming --help, status 64; a classic run hands it to the saver;
# a run with no display that does not ask for the headless desktop ends with status 94.
# Usage: program_switches_test.sh <build folder> <version>
set -u
build=$1 version=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/winhost-switches-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
fail=0
problem() { echo "FAIL: $*"; fail=1; }

# run <name> <program> [arguments...]: with no display, a home and prefix of its own.
run() {
  local name=$1
  shift
  mkdir -p "$work/home"
  env -u DISPLAY -u WAYLAND_DISPLAY -u WINHOST_DESKTOP -u WINHOST_SCRIPT HOME="$work/home" \
    WINHOST_PREFIX="$work/prefix-$name" XDG_DATA_HOME="$work/home/data" "$@" \
    > "$work/$name.out" 2> "$work/$name.err" < /dev/null
  echo $? > "$work/$name.status"
}
expect() {  # expect <name> <status> <stdout's first line, or -> <stderr: one line holding, or ->
  local name=$1 status=$2 out=$3 err=$4 got
  got=$(cat "$work/$name.status")
  [ "$got" = "$status" ] || problem "$name exited with $got, not $status: $(head -3 "$work/$name.err")"
  if [ "$out" != - ]; then
    [ "$(head -1 "$work/$name.out")" = "$out" ] || problem "$name printed '$(head -1 "$work/$name.out")', not '$out'"
  fi
  if [ "$err" = - ]; then
    [ ! -s "$work/$name.err" ] || problem "$name wrote to standard error: $(head -3 "$work/$name.err")"
  else
    [ "$(wc -l < "$work/$name.err")" -eq 1 ] && grep -qF -- "$err" "$work/$name.err" ||
      problem "$name's standard error is not one line with '$err': $(head -3 "$work/$name.err")"
  fi
}

programs="lumisca:$build/saver/lumisca zebinfo:$build/zebinfo/zebinfo ulmsave:$build/ulmsave/ulmsave"
for entry in $programs; do
  name=${entry%%:*} program=${entry#*:}
  run "$name-help" "$program" --help
  expect "$name-help" 0 - -
  grep -q "^usage: $name " "$work/$name-help.out" || problem "$name --help gives no usage line"
  grep -qF -- "--version" "$work/$name-help.out" || problem "$name --help does not list --version"
  run "$name-version" "$program" --version
  expect "$name-version" 0 "$name $version" -
  # Answered before anything else: no machine was made for them.
  [ ! -e "$work/prefix-$name-help" ] && [ ! -e "$work/prefix-$name-version" ] ||
    problem "$name made a machine to answer --help or --version"
done

mkdir -p "$work/pictures"
cp "$(dirname "$0")/../../samples/pictures/aurora.bmp" "$work/pictures/"
run help-later "$build/saver/lumisca" --pictures "$work/pictures" --help
expect help-later 0 "usage: lumisca [--pictures FOLDER]... [OPTION]... [/s | /c]" -
run unknown "$build/saver/lumisca" --pictures "$work/pictures" --slideshow
expect unknown 64 - "unknown switch --slideshow (see lumisca --help)"
[ ! -s "$work/unknown.out" ] || problem "the unknown switch printed on standard output"
run unknown-alone "$build/saver/lumisca" --bogus
expect unknown-alone 64 - "--bogus"
run no-folder "$build/saver/lumisca" --pictures
expect no-folder 64 - "--pictures needs a folder (see lumisca --help)"
run no-display "$build/saver/lumisca" --pictures "$work/pictures"
expect no-display 94 - "cannot open display"

# A classic run (a machine.ini of its own) gives the saver its command line as it is: the
# settings dialog opens, and its Cancel closes it.
classic=$work/classic
mkdir -p "$classic/drive_c/WINDOWS"
printf '[machine]\nwindows = C:\\WINDOWS\n[drive C]\npath = drive_c\nkind = fixed\n' > "$classic/machine.ini"
printf 'when dialog 2003\n  press 2\nend\n' > "$work/cancel.script"
WINHOST_DESKTOP=headless WINHOST_PREFIX=$classic WINHOST_SCRIPT=$work/cancel.script \
  WINHOST_LOG=$work/classic.log "$build/saver/lumisca" --bogus > "$work/classic.out" 2>&1
status=$?
[ "$status" -ne 64 ] && [ ! -s "$work/classic.out" ] ||
  problem "a classic run refused --bogus (status $status): $(head -3 "$work/classic.out")"
grep -q 'dialog open 2003' "$work/classic.log" 2> /dev/null ||
  problem "the classic run did not open the settings: $(head -5 "$work/classic.log")"

[ $fail -eq 0 ] && echo "the programs answer --help, --version, unknown switches and a missing display"
exit $fail
