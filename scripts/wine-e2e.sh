#!/usr/bin/env bash
# The Win32 programs end to end under Wine on a private X server: ULMSAVE's Save As and its
# error messages, ZEBINFO's exports and a handful of its operations through zebinfo.exe
# against a stand-in client, and lumisca's three start modes with pictures from a folder
# and from a CD-ROM drive of the Wine prefix.
#
#   scripts/wine-e2e.sh <windows-i686 build> [<windows-x86_64 build>]
#
# The 64-bit build, when given, runs the Save As again (its dialog structure has another
# size there). Everything happens in Wine prefixes under $TMPDIR; each check prints one
# line, and the last line counts them.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build32=${1:?usage: wine-e2e.sh <windows-i686 build> [<windows-x86_64 build>]}
build64=${2:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/wine-e2e.XXXXXX")
passed=0
failed=0

export WINEDEBUG=-all
# No Mono or Gecko installers: the programs need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="

check() {  # check <description> <command...>
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
        passed=$((passed + 1))
    else
        echo "FAILED: $what"
        failed=$((failed + 1))
    fi
}

# A private X server: -displayfd writes the free display it took.
Xvfb -displayfd 4 -screen 0 800x600x24 -nolisten tcp 4>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
export DISPLAY=":$(head -1 "$work/display")"

cleanup() {
    [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null
    kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A fresh prefix: the server of the last one ends first, and Wine's crash dialog is off
# so that a failing program ends instead of waiting for a click.
new_prefix() {
    [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null
    export WINEPREFIX="$work/prefix-$1"
    wineboot -i >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    drive_c="$WINEPREFIX/drive_c"
}

# The first window whose name matches, waiting up to 30 s; its id on standard output.
find_window() {
    local id
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Waits up to 30 s for process $1 to end; its exit status in $status.
wait_end() {
    for _ in $(seq 300); do
        if ! kill -0 "$1" 2>/dev/null; then
            wait "$1"
            status=$?
            return 0
        fi
        sleep 0.1
    done
    kill "$1" 2>/dev/null
    status=timeout
    return 1
}

# Without a window manager nothing gives focus: the window is focused by hand.
keys_to() {  # keys_to <window> <xdotool key arguments...>
    local window=$1
    shift
    xdotool windowfocus --sync "$window" key --clearmodifiers "$@"
}

type_to() {
    xdotool windowfocus --sync "$1" type --delay 20 "$2"
}

# ---- ULMSAVE -------------------------------------------------------------------------------

# ulmsave_run <build> <answer> [switches...]: starts ULMSAVE.EXE, answers its Save As with
# <answer> typed into the file name ("" cancels), and leaves its exit status in $status and
# the caption of a message box it showed (if any) in $message_box.
ulmsave_run() {
    local build=$1 answer=$2
    shift 2
    message_box=""
    wine "$build/ulmsave/ULMSAVE.EXE" "$@" >/dev/null 2>&1 &
    local pid=$! dialog
    if ! dialog=$(find_window '^Save As$'); then
        kill "$pid" 2>/dev/null
        status=no-dialog
        return
    fi
    if [ -z "$answer" ]; then
        keys_to "$dialog" Escape
    else
        type_to "$dialog" "$answer"
        keys_to "$dialog" Return
        # Until the program ends: an existing file makes the dialog ask before replacing it
        # (a box Wine titles "Error", answered yes), and a failed copy shows the message box (answered OK).
        local confirmed="" window
        for _ in $(seq 150); do
            kill -0 "$pid" 2>/dev/null || break
            window=$(xdotool search --onlyvisible --name '^Driver Error$' 2>/dev/null | head -1)
            if [ -n "$window" ]; then
                message_box="Driver Error"
                keys_to "$window" Return
                break
            fi
            if [ -z "$confirmed" ]; then
                window=$(xdotool search --onlyvisible --name '^(Save As|Error)$' 2>/dev/null | grep -v "^$dialog\$" | head -1)
                if [ -n "$window" ]; then
                    keys_to "$window" y
                    confirmed=yes
                fi
            fi
            sleep 0.1
        done
    fi
    wait_end "$pid"
}

# The driver writes each switch with its value right after the letter ("/SC:\docs"), one
# argument each.
ulmsave_checks() {  # ulmsave_checks <build> <name>
    local build=$1 name=$2
    new_prefix "ulmsave-$name"
    mkdir -p "$drive_c/spool" "$drive_c/docs"

    printf 'ULMAR document\r\n' > "$drive_c/spool/job1.tmp"
    ulmsave_run "$build" 'C:\docs\letter.ulm' '/SC:\docs' '/TC:\spool\job1.tmp'
    check "$name ULMSAVE: Save As copies the document and exits 0" \
        test "$status" = 0 -a -f "$drive_c/docs/letter.ulm"
    check "$name ULMSAVE: the driver's file is deleted after a good copy" \
        test ! -e "$drive_c/spool/job1.tmp"
    check "$name ULMSAVE: the copy holds the document" \
        cmp -s "$drive_c/docs/letter.ulm" <(printf 'ULMAR document\r\n')

    printf 'second\r\n' > "$drive_c/spool/job2.tmp"
    ulmsave_run "$build" "" '/SC:\docs' '/TC:\spool\job2.tmp'
    check "$name ULMSAVE: Cancel exits 0 and keeps the driver's file" \
        test "$status" = 0 -a -f "$drive_c/spool/job2.tmp"

    # The runtime flag: an .exe is the default extension.
    ulmsave_run "$build" 'C:\docs\runtime' /R '/SC:\docs' '/TC:\spool\job2.tmp'
    check "$name ULMSAVE: /R saves under the default extension .exe" \
        test "$status" = 0 -a -f "$drive_c/docs/runtime.exe"

    # A failed copy ends with the message box and exit status -1 (255), the driver's file
    # kept. (A full disk and too many open files are not made here; as root under Wine a
    # read-only file is no obstacle.)
    ulmsave_run "$build" 'C:\docs\missing.ulm' '/SC:\docs' '/TC:\spool\none.tmp'
    check "$name ULMSAVE: a missing driver's file gives the message box" \
        test "$status" = 255 -a "$message_box" = "Driver Error"

    printf 'third\r\n' > "$drive_c/spool/job3.tmp"
    wine "$build/tests/platform/win32/win16_hold_file.exe" 'C:\docs\held.ulm' 25000 >/dev/null 2>&1 &
    local holder=$!
    for _ in $(seq 100); do [ -e "$drive_c/docs/held.ulm" ] && break; sleep 0.1; done
    ulmsave_run "$build" 'C:\docs\held.ulm' '/SC:\docs' '/TC:\spool\job3.tmp'
    check "$name ULMSAVE: a file another program holds gives the message box, the driver's file stays" \
        test "$status" = 255 -a "$message_box" = "Driver Error" -a -f "$drive_c/spool/job3.tmp"
    kill "$holder" 2>/dev/null

}
