#!/usr/bin/env bash
# The Win32 programs end to end under Wine on a private X server: ULMSAVE's Save As and its
# error messages, ZEBINFO's exports and a handful of its operations through zebinfo.exe
# against a stand-in client, and lumisca's three start modes with pictures from a folder
# and from a CD-ROM drive of the Wine prefix, and its preview in another program's window.
#
#   scripts/wine-e2e.sh <windows-i686 build> [<windows-x86_64 build> [<Linux build>]]
#
# The 64-bit build, when given, runs ULMSAVE, ZEBINFO and the preview again (the Save As
# structure has another size there); the Linux build, when given, shows the same picture on winhost to
# compare with the Wine screen. Everything happens in Wine prefixes under $TMPDIR; each
# check prints one line, and the last line counts them.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build32=${1:?usage: wine-e2e.sh <windows-i686 build> [<windows-x86_64 build>]}
build64=${2:-}
linux_build=${3:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/wine-e2e.XXXXXX")
# Wine puts its server's socket folder in TMPDIR and leaves it there: this run's go with it.
export TMPDIR=$work
passed=0
failed=0
# What runs a program as another user (ulmsave_run); empty for this run's own user.
as_user=()
# That user's folders, outside $work (which only this run's user may enter).
user_homes=()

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
    for small in "$work"/small-*; do mountpoint -q "$small" 2>/dev/null && umount "$small"; done
    kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work" "${user_homes[@]}"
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

# The programs as a user gets them: the build's zip (cpack), unpacked. Sets $programs.
unpack() {  # unpack <build>
    local zip folder="$work/installed-$(basename "$1")"
    zip=$(cd "$1" && ls -1 "$PWD"/*.zip 2>/dev/null | head -1)
    if [ ! -d "$folder" ]; then
        mkdir -p "$folder"
        [ -n "$zip" ] && (cd "$folder" && cmake -E tar xf "$zip")
    fi
    programs=$(dirname "$(ls -1 "$folder"/*/README.txt 2>/dev/null | head -1)")
    [ "$programs" != . ] || { echo "no zip in $1 (cpack -G ZIP)"; exit 1; }
}

# ---- ULMSAVE -------------------------------------------------------------------------------

# ulmsave_run <build> <answer> [switches...]: starts ULMSAVE.EXE, answers its Save As with
# <answer> typed into the file name ("" cancels), and leaves its exit status in $status and
# the caption of a message box it showed (if any) in $message_box.
ulmsave_run() {
    local build=$1 answer=$2
    shift 2
    message_box=""
    "${as_user[@]}" wine "$programs/ULMSAVE.EXE" "$@" >/dev/null 2>&1 &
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
    unpack "$build"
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

    # A name the ANSI code page cannot spell, typed into the dialog: saved under that name.
    printf 'ULMAR document\r\n' > "$drive_c/spool/job7.tmp"
    ulmsave_run "$build" 'C:\docs\Письмо 🌍.ulm' '/SC:\docs' '/TC:\spool\job7.tmp'
    check "$name ULMSAVE: a Cyrillic and emoji name typed in Save As is saved under that name ($status $message_box)" \
        test "$status" = 0 -a -f "$drive_c/docs/Письмо 🌍.ulm" -a ! -e "$drive_c/spool/job7.tmp"

    printf 'second\r\n' > "$drive_c/spool/job2.tmp"
    ulmsave_run "$build" "" '/SC:\docs' '/TC:\spool\job2.tmp'
    check "$name ULMSAVE: Cancel exits 0 and keeps the driver's file" \
        test "$status" = 0 -a -f "$drive_c/spool/job2.tmp"

    # The runtime flag: an .exe is the default extension.
    ulmsave_run "$build" 'C:\docs\runtime' /R '/SC:\docs' '/TC:\spool\job2.tmp'
    check "$name ULMSAVE: /R saves under the default extension .exe" \
        test "$status" = 0 -a -f "$drive_c/docs/runtime.exe"

    # A failed copy ends with the message box and exit status -1 (255), the driver's file
    # kept. (Too many open files are not made here.)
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

    # A failed copy over an existing file leaves it as it was, and nothing beside it.
    printf 'fourth\r\n' > "$drive_c/spool/job4.tmp"
    printf 'the old version\r\n' > "$drive_c/docs/kept.ulm"
    chmod 444 "$drive_c/docs/kept.ulm"
    ulmsave_run "$build" 'C:\docs\kept.ulm' '/SC:\docs' '/TC:\spool\job4.tmp'
    check "$name ULMSAVE: a read-only file is not replaced, the message box shows" \
        test "$status" = 255 -a "$message_box" = "Driver Error" -a -f "$drive_c/spool/job4.tmp"
    check "$name ULMSAVE: the read-only file keeps its old version, no temporary beside it" \
        test "$(cat "$drive_c/docs/kept.ulm")" = "$(printf 'the old version\r\n')" -a \
        "$(ls "$drive_c/docs" | grep -ci '\.tmp$')" = 0
    chmod 644 "$drive_c/docs/kept.ulm"
    ulmsave_unprivileged_checks "$build" "$name"

    # A full disk: a 64 KiB drive E: holding a 20,000-byte old version, a 60,000-byte
    # document to save over it.
    local small="$work/small-$name"
    mkdir -p "$small"
    if mount -t tmpfs -o size=64k tmpfs "$small" 2>/dev/null; then
        ln -sfn "$small" "$WINEPREFIX/dosdevices/e:"
        head -c 20000 /dev/urandom > "$small/old.ulm"
        cp "$small/old.ulm" "$work/old-$name.ulm"
        head -c 60000 /dev/urandom > "$drive_c/spool/job5.tmp"
        ulmsave_run "$build" 'E:\old.ulm' '/SE:\' '/TC:\spool\job5.tmp'
        check "$name ULMSAVE: a full disk gives the message box, the driver's file stays" \
            test "$status" = 255 -a "$message_box" = "Driver Error" -a -f "$drive_c/spool/job5.tmp"
        check "$name ULMSAVE: after a full disk the old version is whole and alone on the disk" \
            test "$(ls -A "$small")" = old.ulm -a -n "$(cmp "$small/old.ulm" "$work/old-$name.ulm" && echo same)"
        rm -f "$WINEPREFIX/dosdevices/e:"
        wineserver -k 2>/dev/null
        umount "$small"
    else
        echo "skipped: $name ULMSAVE on a full disk (no tmpfs can be mounted here: not root)"
    fi
}

# The read-only target again as an ordinary user, whose rights the file system checks (root's
# it does not): as nobody, in a Wine prefix of its own, when this run is root.
ulmsave_unprivileged_checks() {  # ulmsave_unprivileged_checks <build> <name>
    local build=$1 name=$2
    if [ "$(id -u)" -ne 0 ]; then
        echo "skipped: $name ULMSAVE as another user (this run is already unprivileged: the check above is it)"
        return
    fi
    if ! command -v setpriv >/dev/null; then
        echo "skipped: $name ULMSAVE as another user (no setpriv to become nobody)"
        return
    fi
    # A folder of the user's own where it may enter, with a copy of the programs.
    local home saved_prefix=$WINEPREFIX
    home=$(mktemp -d /tmp/wine-e2e-user.XXXXXX)
    user_homes+=("$home")
    chmod 755 "$home"
    mkdir -p "$home/tmp"
    cp -r "$programs" "$home/programs"
    local programs="$home/programs"
    chown -R 65534:65534 "$home"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$home"
        TMPDIR="$home/tmp" WINEPREFIX="$home/prefix")
    "${as_user[@]}" wineboot -i >/dev/null 2>&1
    local user_c="$home/prefix/drive_c"
    mkdir -p "$user_c/spool" "$user_c/docs"
    printf 'fifth\r\n' > "$user_c/spool/job6.tmp"
    # The user's own file made read-only, and root's file the user may not write.
    printf 'the old version\r\n' > "$user_c/docs/mine.ulm"
    printf 'the old version\r\n' > "$user_c/docs/roots.ulm"
    chown -R 65534:65534 "$user_c/spool" "$user_c/docs" "$user_c/docs/mine.ulm"
    chown 0:0 "$user_c/docs/roots.ulm"
    chmod 444 "$user_c/docs/mine.ulm"
    chmod 644 "$user_c/docs/roots.ulm"
    local target
    for target in mine roots; do
        ulmsave_run "$build" "C:\\docs\\$target.ulm" '/SC:\docs' '/TC:\spool\job6.tmp'
        check "$name ULMSAVE as nobody: the read-only $target.ulm is not replaced, the message box shows ($status $message_box)" \
            test "$status" = 255 -a "$message_box" = "Driver Error" -a -f "$user_c/spool/job6.tmp"
        check "$name ULMSAVE as nobody: $target.ulm keeps its old version, no temporary beside it" \
            test "$(cat "$user_c/docs/$target.ulm")" = "$(printf 'the old version\r\n')" -a \
            "$(ls "$user_c/docs" | grep -ci '\.tmp$')" = 0
    done
    "${as_user[@]}" wineserver -k 2>/dev/null
    as_user=()
    export WINEPREFIX=$saved_prefix
}

# ---- ZEBINFO -------------------------------------------------------------------------------

# A client database: a 10-byte header, then records of a 22-byte header (magic, item,
# group, length, flags, three longs) and their data; numbers in the data are big-endian.
write_database() {  # write_database <file> <account name>
    python3 - "$1" "$2" <<'PY'
import struct, sys
def record(group, item, data):
    return struct.pack('<HHHHHIII', 0x4552, item, group, len(data), 0, 0, 0, 0) + data
account = sys.argv[2].encode()[:11].ljust(11, b'\0')
body = struct.pack('<HII', 0x4449, 0, 0)
body += record(0x1400, 0x0010, b'\x01' + account + b'\0' * 11)   # the account list
body += record(0x1400, 0x000A, b'555-0134\0')                     # phone
body += record(0x1400, 0x002D, b'MPM-7\0')                         # MPM
body += record(0x1400, 0x0015, struct.pack('>H', 2))               # COM port
open(sys.argv[1], 'wb').write(body)
PY
}

zebinfo() {  # zebinfo <build> <arguments...>: the output in $output, the status in $status
    local build=$1
    shift
    output=$(wine "$programs/zebinfo.exe" "$@" 2>/dev/null | tr -d '\r')
    status=${PIPESTATUS[0]}
}

has_line() {  # has_line <line>: in $output
    grep -qxF -- "$1" <<<"$output"
}

zebinfo_checks() {  # zebinfo_checks <build> <name>
    local build=$1 name=$2
    unpack "$build"
    new_prefix "zebinfo-$name"

    # The twelve exports at ordinals 1 to 12, as the module definition numbers them.
    local objdump expected actual
    objdump=$( [ "$name" = x86_64 ] && echo x86_64-w64-mingw32-objdump || echo i686-w64-mingw32-objdump)
    expected=$(grep -E '^\s+\S+ @[0-9]+' "$here/../zebinfo/zebinfo.def" | awk '{ sub("@", "", $2); print $2, $1 }' | sort -n)
    actual=$($objdump -p "$programs/ZEBINFO.DLL" | awk '/\[Ordinal\/Name Pointer\] Table/ { t = 1; next } t && /^\t\[/ { gsub(/[\[\]]/, ""); print $1 + 1, $2 } t && /^$/ { t = 0 }' | sort -n)
    check "$name ZEBINFO: the twelve exports by ordinal" test "$expected" = "$actual" -a "$(wc -l <<<"$actual")" = 12

    zebinfo "$build" ZEBISINSTALLED
    check "$name zebinfo: no client installed" has_line "result=0"

    # An integrator's host in plain C, built with the zip's header and import library alone
    # and run beside the zip's DLL: the calls by name reach the library.
    local triple host_dir="$work/c-host-$name"
    triple=$([ "$name" = x86_64 ] && echo x86_64-w64-mingw32 || echo i686-w64-mingw32)
    mkdir -p "$host_dir"
    cat > "$host_dir/host.c" <<'C'
#include <stdio.h>
#include "zebinfo.h"
int main(void) {
    printf("installed=%d running=%d\n", (int)ZEBISINSTALLED(), (int)ZEBISRUNNING());
    return 0;
}
C
    local built=""
    "$triple-gcc" -std=c99 -Wall -Wextra -Werror -I"$programs/include" "$host_dir/host.c" \
        "$programs/lib/ZEBINFO.lib" -o "$host_dir/host.exe" 2>"$host_dir/errors" && built=yes
    check "$name ZEBINFO: a C host builds with the zip's zebinfo.h and ZEBINFO.lib$([ -n "$built" ] || head -3 "$host_dir/errors" | tr '\n' ' ')" test -n "$built"
    cp "$programs/ZEBINFO.DLL" "$host_dir/"
    output=$(wine "$host_dir/host.exe" 2>/dev/null | tr -d '\r')
    check "$name ZEBINFO: the C host's calls reach the library ($output)" test "$output" = "installed=0 running=1"

    # Every program and library tells the system it runs with the user's rights and draws
    # in real pixels.
    local binary unmarked=""
    for binary in "$programs"/*.EXE "$programs"/*.exe "$programs"/*.DLL "$programs"/*.scr; do
        [ -e "$binary" ] || continue
        grep -q 'level="asInvoker"' "$binary" && grep -q PerMonitorV2 "$binary" || unmarked="$unmarked $(basename "$binary")"
    done
    check "$name: every binary of the zip carries its manifest${unmarked:+ (not:$unmarked)}" test -z "$unmarked"

    # A stand-in client: ZIVU.EXE (a program that only waits) and its database, the
    # directory recorded in WIN.INI.
    mkdir -p "$drive_c/ZEB/idb"
    cp "$build/tests/platform/win32/win16_hold_file.exe" "$drive_c/ZEB/ZIVU.EXE"
    write_database "$drive_c/ZEB/idb/main.idx" ALICE
    printf '[ZIVU]\r\nAppPath=C:\\ZEB\r\n' >> "$drive_c/windows/win.ini"

    zebinfo "$build" ZEBISINSTALLED
    check "$name zebinfo: the recorded client is installed" has_line "result=1"
    zebinfo "$build" @9 'C:\ZEB\idb\main.idx'
    check "$name zebinfo: by ordinal, the account is registered" has_line "result=0"
    zebinfo "$build" ZEBISINSTALLEDANDREGISTERED
    check "$name zebinfo: installed and registered" has_line "result=0"
    write_database "$drive_c/ZEB/idb/main.idx" "New User  "
    zebinfo "$build" zebisregistered 'C:\ZEB\idb\main.idx'
    check "$name zebinfo: the placeholder account is not registered" has_line "result=1"

    write_database "$drive_c/ZEB/idb/main.idx" ALICE
    zebinfo "$build" ZEBDBEXTRACT 'C:\ZEB'
    extracted() {
        has_line "result=0" && has_line "lpszZIVUPath=C:\ZEB\idb\main.idx" &&
            has_line "lpszPhone=555-0134" && has_line "lpszMPM=MPM-7" && has_line "lpwComPort=2"
    }
    check "$name zebinfo: the database extraction" extracted

    zebinfo "$build" ZEBISRUNNING
    check "$name zebinfo: the client does not run" has_line "result=1"
    wine 'C:\ZEB\ZIVU.EXE' >/dev/null 2>&1 &
    local client=$!
    sleep 2
    zebinfo "$build" ZEBISRUNNING
    check "$name zebinfo: the running client, another process, is seen" has_line "result=0"
    kill "$client" 2>/dev/null
    wine taskkill /f /im ZIVU.EXE >/dev/null 2>&1
    sleep 1
    zebinfo "$build" ZEBISRUNNING
    check "$name zebinfo: the ended client is not seen" has_line "result=1"

    # A client folder with a blank: the client starts, never a C:\Zeb.exe the text before
    # the blank would name.
    mkdir -p "$drive_c/Zeb Online 2"
    cp "$build/tests/platform/win32/win16_hold_file.exe" "$drive_c/Zeb Online 2/ZIVU.EXE"
    cp "$build/tests/platform/win32/win16_hold_file.exe" "$drive_c/Zeb.exe"
    sed -i 's/^AppPath=C:\\ZEB\r$/AppPath=C:\\Zeb Online 2\r/' "$drive_c/windows/win.ini"
    # Both stand-ins hold a file named by their first argument, in the folder they start in:
    # the client gets "-s", the other program "Online".
    local started="$work/launch-$name"
    mkdir -p "$started"
    (cd "$started" && zebinfo "$build" ZEBLAUNCH NULL 1 NULL NULL NULL NULL && echo "$output") >"$work/launch.out"
    output=$(cat "$work/launch.out")
    check "$name zebinfo: ZEBLaunch from a folder with a blank succeeds" has_line "result=0"
    for _ in $(seq 50); do [ -e "$started/-s" ] && break; sleep 0.2; done
    check "$name zebinfo: the client in the folder with a blank starts" test -e "$started/-s"
    sleep 1
    check "$name zebinfo: the C:\\Zeb.exe beside it is not started" test ! -e "$started/Online"
    wine taskkill /f /im ZIVU.EXE >/dev/null 2>&1
    wine taskkill /f /im Zeb.exe >/dev/null 2>&1

    zebinfo "$build" @99
    check "$name zebinfo: a wrong usage exits 64" test "$status" = 64
}

# ---- lumisca -------------------------------------------------------------------------------

# How many pixels of the screen have colour $1 (within a small distance).
pixels_of() {
    import -window root "$work/screen.png" 2>/dev/null
    convert "$work/screen.png" -fuzz 6% -fill white -opaque "$1" -fill black +opaque white \
        -format '%[fx:round(mean*w*h)]' info: 2>/dev/null
}

# Waits up to 30 s for at least $2 pixels of colour $1; the count in $seen.
wait_pixels() {
    seen=0
    for _ in $(seq 60); do
        seen=$(pixels_of "$1")
        [ "${seen:-0}" -ge "$2" ] && return 0
        sleep 0.5
    done
    return 1
}

picture() {  # picture <file> <colour>: a 320 x 240 24-bit BMP of one colour
    convert -size 320x240 "xc:$2" -type TrueColor "BMP3:$1"
}

# saver_options <extra lines> [<file>]: the saver's section of CONTROL.INI (the prefix's).
saver_options() {
    printf '[Screen Saver.Tavex Lumisca]\r\nSlideTime=2\r\nTransitions=FALSE\r\nShowFileName=FALSE\r\nShowDescription=FALSE\r\nFitToScreen=FALSE\r\n%s' \
        "$1" > "${2:-$drive_c/windows/control.ini}"
}

# saver_show <build> <what> <colour>: "lumisca.scr /s" shows a picture of <colour>, which
# covers its 320 x 240 pixels, and a mouse move ends the saver with status 0.
saver_show() {
    local build=$1 what=$2 colour=$3
    xdotool mousemove 10 10
    wine "$build/lumisca.scr" /s >/dev/null 2>&1 &
    local pid=$!
    wait_pixels "$colour" 60000
    check "$what: the picture is shown ($seen pixels of $colour)" test "${seen:-0}" -ge 60000
    cp "$work/screen.png" "$work/shown-$colour.png" 2>/dev/null
    for step in 1 2 3 4 5; do
        xdotool mousemove $((100 + step * 40)) $((100 + step * 30))
        sleep 0.3
        kill -0 "$pid" 2>/dev/null || break
    done
    wait_end "$pid"
    check "$what: a mouse move closes the saver with status 0" test "$status" = 0
}

saver_checks() {  # saver_checks <build> <name>
    local build=$1 name=$2
    unpack "$build"
    new_prefix "saver-$name"
    # The saver finds PCDLIB.DLL beside it, as in the Windows directory it is copied to.
    cp "$programs/lumisca.scr" "$programs/PCDLIB.DLL" "$programs/PICLIB.DLL" "$drive_c/windows/"
    build_copy="$drive_c/windows"

    # Pictures from a folder of drive C, the CD-ROM drives switched off.
    mkdir -p "$drive_c/PICS"
    picture "$drive_c/PICS/RED.BMP" '#c03020'
    saver_options $'CdromDrive=X\r\n'
    local system_ini
    system_ini=$(cat "$drive_c/windows/control.ini")
    saver_show_in "$name lumisca /s from a folder" '#c03020'
    local settings
    settings=$(ls -d "$drive_c"/users/*/AppData/Roaming 2>/dev/null | grep -v /Public/ | head -1)/lumisca
    check "$name lumisca: what the saver writes goes to the user's folder, not the Windows directory" \
        test "$(cat "$drive_c/windows/control.ini")" = "$system_ini" -a -n "$(grep -i '^LastShownFile=' "$settings/control.ini" 2>/dev/null)"

    # No optical drive and no CdromDrive setting: no CD-ROM notice (yellow text) before the
    # pictures of the default disk.
    saver_options ''
    xdotool mousemove 10 10
    wine "$build_copy/lumisca.scr" /s >/dev/null 2>&1 &
    local pid=$! yellow most=0 shown=""
    for _ in $(seq 60); do
        yellow=$(pixels_of '#ffff00')
        [ "${yellow:-0}" -gt "$most" ] && most=$yellow
        [ "$(pixels_of '#c03020')" -ge 60000 ] && { shown=yes; break; }
        sleep 0.2
    done
    for step in 1 2 3 4 5; do
        xdotool mousemove $((100 + step * 40)) $((100 + step * 30))
        sleep 0.3
        kill -0 "$pid" 2>/dev/null || break
    done
    wait_end "$pid"
    check "$name lumisca: no optical drive, no CD-ROM notice ($most yellow pixels), the picture shows" \
        test "$shown" = yes -a "$most" -lt 50

    # Folders and files whose names the ANSI code page cannot spell (Cyrillic, emoji): the
    # saver reaches them by the short names the volume gives them.
    rm -f "$drive_c/PICS/RED.BMP"
    mkdir -p "$drive_c/PICS/Фото 2024"
    picture "$drive_c/PICS/Фото 2024/Красный.bmp" '#c03020'
    rm -f "$settings/lumisca.ini"
    saver_options $'CdromDrive=X\r\n'
    saver_show_in "$name lumisca /s from a folder with a Cyrillic name" '#c03020'
    check "$name lumisca: the complete catalog of drive C keeps the time it was made" \
        grep -q '^ScannedTime=' "$settings/lumisca.ini"
    # A folder made after drive C was catalogued whole is found on the next start.
    sleep 2
    mkdir -p "$drive_c/PICS/Trip 🌍"
    picture "$drive_c/PICS/Trip 🌍/Синий 🌊.bmp" '#2040c0'
    saver_show_in "$name lumisca /s from a folder with an emoji name, made after the catalog" '#2040c0'
    # The settings list those folders by their long names in every character, and no two
    # of the dialog's controls (More Options among them) overlap.
    local listed
    listed=$(wine "$build/tests/platform/win32/win16_dialog_probe.exe" 'C:\windows\lumisca.scr' \
        'Tavex Screen Saver v3.1' 511 2>/dev/null | tr -d '\r')
    check "$name lumisca /c: the catalog list shows a Cyrillic folder by its name ($(grep '^items=' <<<"$listed"))" \
        grep -q '^items=.*\\PICS\\Фото 2024' <<<"$listed"
    check "$name lumisca /c: the catalog list shows the emoji folder by its name" \
        grep -q '^items=.*\\PICS\\Trip 🌍' <<<"$listed"
    check "$name lumisca /c: no two controls of the settings dialog overlap ($(head -1 <<<"$listed"))" \
        grep -q '^dialog=1 controls=[0-9]* overlaps= none$' <<<"$listed"
    rm -rf "$drive_c/PICS/Фото 2024" "$drive_c/PICS/Trip 🌍"

    # A folder of camera photos: 4000 x 3000 JPEGs of some megabytes (a plain upper half
    # over noise), read through PICLIB and fitted to the screen. The time to the first one
    # is printed.
    rm -f "$drive_c/PICS/RED.BMP"
    mkdir -p "$drive_c/PHOTOS"
    local i
    for i in 1 2 3 4 5 6; do
        convert -size 4000x1500 xc:'#30a050' \( -size 4000x1500 xc:gray +noise Random \) -append \
            -quality 92 "$drive_c/PHOTOS/IMG_000$i.JPG"
    done
    # A first start: no catalog yet (one that holds drive C as scanned already would not
    # look for the new folder).
    rm -f "$settings/lumisca.ini"
    xdotool mousemove 10 10
    local started_ns
    started_ns=$(date +%s%N)
    wine "$build_copy/lumisca.scr" /s >/dev/null 2>&1 &
    pid=$!
    wait_pixels '#30a050' 200000
    local first_ms=$((($(date +%s%N) - started_ns) / 1000000))
    check "$name lumisca: a camera JPEG is shown fitted to the screen ($seen pixels, first after $first_ms ms)" \
        test "${seen:-0}" -ge 200000
    echo "figure: $name time to the first of $(ls "$drive_c/PHOTOS" | wc -l) camera JPEGs ($(du -sh "$drive_c/PHOTOS" | cut -f1)): $first_ms ms"
    for step in 1 2 3 4 5; do
        xdotool mousemove $((100 + step * 40)) $((100 + step * 30))
        sleep 0.3
        kill -0 "$pid" 2>/dev/null || break
    done
    wait_end "$pid"

    # A photo stored on its side (EXIF orientation 6, red left of blue): shown upright, red
    # above blue.
    rm -f "$drive_c/PHOTOS/"*
    "$here/../tests/piclib/make_fixtures.sh" "$work/fixtures" >/dev/null
    cp "$work/fixtures/side_large.jpg" "$drive_c/PHOTOS/SIDE.JPG"
    rm -f "$settings/lumisca.ini"
    xdotool mousemove 10 10
    wine "$build_copy/lumisca.scr" /s >/dev/null 2>&1 &
    pid=$!
    wait_pixels '#0000ff' 20000
    local red_area blue_area
    red_area=$(colour_area "$work/screen.png" '#ff0000')
    blue_area=$(colour_area "$work/screen.png" '#0000ff')
    upright() {  # red's top above blue's, the two as wide as each other
        local red_y=${red_area##*+} blue_y=${blue_area##*+} red_w=${red_area%%x*} blue_w=${blue_area%%x*}
        [ -n "$red_area" ] && [ -n "$blue_area" ] && [ "$red_y" -lt "$blue_y" ] && [ "$red_w" = "$blue_w" ]
    }
    check "$name lumisca: a photo stored on its side is shown upright (red $red_area, blue $blue_area)" upright
    for step in 1 2 3 4 5; do
        xdotool mousemove $((100 + step * 40)) $((100 + step * 30))
        sleep 0.3
        kill -0 "$pid" 2>/dev/null || break
    done
    wait_end "$pid"
    rm -rf "$drive_c/PHOTOS"

    # Pictures from a CD-ROM drive D: of the prefix, its label read through the layer.
    mkdir -p "$work/disc-$name"
    picture "$work/disc-$name/BLUE.BMP" '#2040c0'
    echo HOLIDAY > "$work/disc-$name/.windows-label"
    ln -sfn "$work/disc-$name" "$WINEPREFIX/dosdevices/d:"
    wine reg add 'HKLM\Software\Wine\Drives' /v d: /d cdrom /f /reg:64 >/dev/null 2>&1
    wineserver -k 2>/dev/null
    rm -f "$drive_c/PICS/RED.BMP"
    saver_options ''
    saver_show_in "$name lumisca /s from a CD-ROM drive" '#2040c0'
    check "$name lumisca: the disc's label, read through the layer, names its catalog section" \
        grep -qi '^\[HOLIDAY\]' "$settings/"*.ini

    # The settings dialog: "/c" and the system's "/c:HWND" open it, Cancel ends the saver.
    local form
    for form in /c /c:1234; do
        wine "$build_copy/lumisca.scr" "$form" >/dev/null 2>&1 &
        local pid=$! dialog
        dialog=$(find_window '^Tavex Screen Saver v3.1$')
        check "$name lumisca $form: the settings dialog opens" test -n "$dialog"
        [ -n "$dialog" ] && keys_to "$dialog" Escape
        wait_end "$pid"
        check "$name lumisca $form: Cancel ends it" test "$status" != timeout
    done

    # "/c:HWND" with a real window: the dialog is owned by it and keeps it disabled.
    local probe
    probe=$(wine "$build/tests/platform/win32/win16_owner_probe.exe" 'C:\windows\lumisca.scr' \
        'Tavex Screen Saver v3.1' 2>/dev/null | tr -d '\r')
    check "$name lumisca /c:HWND: the settings dialog is owned by that window, modal to it ($probe)" \
        test "$probe" = "dialog=1 owned=1 disabled=1 ended=1"

    # Browse beside Default Disk opens the system's folder picker (Alt+B); Escape closes it,
    # then the dialog.
    wine "$build_copy/lumisca.scr" /c >/dev/null 2>&1 &
    pid=$!
    local picker=""
    dialog=$(find_window '^Tavex Screen Saver v3.1$')
    if [ -n "$dialog" ]; then
        keys_to "$dialog" alt+b
        picker=$(find_window '^Browse for Folder$')
        [ -n "$picker" ] && keys_to "$picker" Escape
        sleep 0.5
        keys_to "$dialog" Escape
    fi
    wait_end "$pid"
    check "$name lumisca /c: Browse beside Default Disk opens the folder picker" test -n "$picker"

    # "/p" with a number that is no window: nothing to draw into, the saver ends at once.
    timeout 30 wine "$build_copy/lumisca.scr" /p 1234 >/dev/null 2>&1
    status=$?
    check "$name lumisca /p with no window: ends at once with status 0 and no window" \
        test "$status" = 0 -a -z "$(xdotool search --onlyvisible --name 'Tavex' 2>/dev/null)"
}

# "/p HWND" with a real window: a host standing in for the Display settings gives the saver
# its grey "monitor" window, reads it while the show runs, then destroys it.
preview_checks() {  # preview_checks <build> <name>
    local build=$1 name=$2
    unpack "$build"
    new_prefix "preview-$name"
    cp "$programs/lumisca.scr" "$programs/PCDLIB.DLL" "$programs/PICLIB.DLL" "$drive_c/windows/"
    # Screen-sized pictures (red over blue, and the other way round), wiped in at the
    # show's 25 steps a second, one after another every second.
    mkdir -p "$drive_c/PICS"
    convert -size 800x300 xc:'#c03020' xc:'#2040c0' -append -type TrueColor "BMP3:$drive_c/PICS/ONE.BMP"
    convert -size 800x300 xc:'#2040c0' xc:'#c03020' -append -type TrueColor "BMP3:$drive_c/PICS/TWO.BMP"
    printf '[Screen Saver.Tavex Lumisca]\r\nSlideTime=1\r\nTransitions=TRUE\r\nShowFileName=FALSE\r\nShowDescription=FALSE\r\nFitToScreen=FALSE\r\nCdromDrive=X\r\n' \
        > "$drive_c/windows/control.ini"
    # The person's place in the show, which a preview leaves as it is.
    local settings
    settings=$(ls -d "$drive_c"/users/*/AppData/Roaming 2>/dev/null | grep -v /Public/ | head -1)/lumisca
    mkdir -p "$settings"
    printf '[Screen Saver.Tavex Lumisca]\r\nLastShownFile=C:\\PICS\\OLD.BMP\r\nShufflePlace=1 2 3\r\n' \
        > "$settings/control.ini"
    place() { grep -i '^\(LastShownFile\|2ndLastShownFile\|3rdLastShownFile\|ShufflePlace\)=' "$settings/control.ini" | tr -d '\r'; }
    local place_before
    place_before=$(place)
    local probe
    probe=$(wine "$build/tests/platform/win32/win16_preview_probe.exe" 'C:\windows\lumisca.scr' 8 \
        2>/dev/null | tr -d '\r')
    value() { sed -n "s/.*\b$1=\(-\?[0-9]*\).*/\1/p" <<<"$probe"; }
    local colours changes fastest visible ended
    colours=$(value colours) changes=$(value changes) fastest=$(value fastest)
    visible=$(value visible) ended=$(value ended_ms)
    check "$name lumisca /p HWND: the show is drawn, scaled, in the given window ($probe)" \
        test "${colours:-0}" -ge 2 -a "${changes:-0}" -ge 3
    check "$name lumisca /p HWND: no window of the saver covers the screen" test "${visible:-1}" = 0
    check "$name lumisca /p HWND: the saver ends within two seconds of the window ($ended ms)" \
        test "${ended:--1}" -ge 0 -a "${ended:--1}" -le 2000
    check "$name lumisca /p HWND: the person's place in the show is left as it was ($(place | tr '\n' ' '))" \
        test "$(place)" = "$place_before"
    echo "figure: $name preview frame rate under Wine: $fastest frames in its fastest second (the show wipes in 25 steps a second)"
}

saver_show_in() {
    saver_show "$build_copy" "$@"
}

# The size and place of the area of colour $2 in screenshot $1, as "WxH+X+Y".
colour_area() {
    convert "$1" -fuzz 6% -fill white -opaque "$2" -fill black +opaque white -trim \
        -format '%wx%h%O' info: 2>/dev/null
}

# The same picture shown by the winhost build (headless, on an 800 x 600 true-colour screen
# like the X server's) covers the same area of the screen as under Wine.
compare_with_winhost() {  # compare_with_winhost <linux build> <colour>
    local linux=$1 colour=$2 prefix="$work/winhost-prefix"
    mkdir -p "$prefix/drive_c/WINDOWS" "$prefix/drive_c/PICS" "$work/snapshots"
    picture "$prefix/drive_c/PICS/RED.BMP" "$colour"
    printf '[machine]\nwindows = C:\\WINDOWS\ntempdrive = C\n\n[drive C]\npath = drive_c\nkind = fixed\n\n[screen]\nwidth = 800\nheight = 600\nbits = 24\n' \
        > "$prefix/machine.ini"
    saver_options $'CdromDrive=X\r\n' "$prefix/drive_c/WINDOWS/CONTROL.INI"
    printf 'at 4000 snapshot shown\nat 4100 key SPACE\n' > "$work/winhost.script"
    WINHOST_PREFIX="$prefix" WINHOST_DESKTOP=headless WINHOST_SCRIPT="$work/winhost.script" \
        WINHOST_SNAPSHOT="$work/snapshots" "$linux/saver/lumisca" /s >/dev/null 2>&1
    local wine_area winhost_area
    wine_area=$(colour_area "$work/shown-$colour.png" "$colour")
    winhost_area=$(colour_area "$work/snapshots/shown.png" "$colour")
    check "the picture covers the same area as on winhost (Wine $wine_area, winhost $winhost_area)" \
        test -n "$wine_area" -a "$wine_area" = "$winhost_area"
}

# ---- The run --------------------------------------------------------------------------------

# Sourced (to run one part by hand), the script stops here.
[ "${BASH_SOURCE[0]}" = "$0" ] || return 0

ulmsave_checks "$build32" i686
zebinfo_checks "$build32" i686
saver_checks "$build32" i686
preview_checks "$build32" i686
[ -n "$linux_build" ] && compare_with_winhost "$linux_build" '#c03020'
if [ -n "$build64" ]; then
    # On 64-bit Windows the Save As structure has another size: the dialog must open there
    # too, and the library's ordinals must be the same.
    ulmsave_checks "$build64" x86_64
    zebinfo_checks "$build64" x86_64
    preview_checks "$build64" x86_64
fi
echo "wine end to end: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
