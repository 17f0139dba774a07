#!/usr/bin/env bash
# lumisca as a hack of the real X screen-saver daemon, installed into a temporary prefix:
# the daemon is told to show it (its ~/.xscreensaver names it and an image folder of
# pictures with long names), is activated, and the screen shows those pictures with their
# captions; deactivated, the daemon ends the hack with SIGTERM and the hack writes its
# settings on the way out. The image folder is only read.
# Usage: daemon_test.sh <build folder> <work folder>
set -u
build=$1 work=$2
source "$(dirname "$0")/daemon_harness.sh"
daemon_prepare
[ -f "$work/inst/share/xscreensaver/config/lumisca.xml" ] || { echo "no settings description"; exit 1; }

# The pictures: name (as the user gave it), format, colour. Folders and names with blanks
# and letters beyond ASCII, long enough that their 8.3 aliases (some 33 characters as a
# path) would make a caption of half the width; a JPEG for each EXIF orientation, a PNG
# with alpha, WebP and TIFF beside the bitmap, GIF and PCX pictures.
cat > "$work/pictures.txt" <<'TABLE'
Sommer am See mit Freunden/Boot bei Sonnenuntergang am Abend.bmp|BMP|200,40,40
Sommer am See mit Freunden/Café Olé an der Uferpromenade.gif|GIF|40,180,60
Ärger über Straßen im Winter/Hund im tiefen Schnee vor dem Haus.pcx|PCX|50,70,210
Kamera 2024/Ausrichtung eins wie aufgenommen.jpg|JPEG-1|220,140,30
Kamera 2024/Ausrichtung zwei gespiegelt.jpeg|JPEG-2|140,30,200
Kamera 2024/Ausrichtung drei auf dem Kopf.jpg|JPEG-3|30,170,170
Kamera 2024/Ausrichtung vier gespiegelt.jpg|JPEG-4|200,200,60
Kamera 2024/Ausrichtung fünf quer gespiegelt.jpg|JPEG-5|110,110,110
Kamera 2024/Ausrichtung sechs hochkant gedreht.jpg|JPEG-6|230,90,160
Kamera 2024/Ausrichtung sieben quer gespiegelt.jpg|JPEG-7|110,220,150
Kamera 2024/Ausrichtung acht hochkant gedreht.jpg|JPEG-8|160,110,60
Bildschirmfotos/Halb durchsichtiges Band über Schwarz.png|PNG-ALPHA|120,160,240
Bildschirmfotos/Verlustfrei gespeichert für später.webp|WEBP|240,60,130
Scans aus dem Fotoalbum/Großvaters Garten im Sommer.tiff|TIFF|60,120,30
TABLE
/usr/bin/python3 "$here/make_pictures.py" "$work/pictures.txt" "$work/pictures" || exit 1
find "$work/pictures" -printf '%P %s %T@\n' | sort > "$work/pictures.before"

# The pictures in order (the order of their 8.3 names), so that every one comes in the run.
# Black around each picture, as check_screens.py looks for it: no blurred fill behind them.
printf '[Screen Saver.Tavex Lumisca]\nRandom=FALSE\nFill=Off\n' > "$home/prefix/drive_c/windows/control.ini"
daemon_user
daemon_xvfb
daemon_settings "$work/pictures" <<EOT
"Lumisca" $hack --file-names --no-fit-to-screen --no-transitions --slide-time 1 -root
EOT
daemon_start
daemon_command -activate || { echo "the daemon does not answer"; cat "$home/daemon.log"; exit 1; }
hack_pid=$(daemon_wait_hack 1) || exit 1
sleep 1.5
for n in $(seq 10 62); do
  import -window root "$work/shot$n.png" 2> /dev/null
  sleep 0.4
done

daemon_deactivate "$hack_pid" || exit 1

fail=0
# The daemon ended it with SIGTERM, and the hack ended by itself, not by the signal.
grep -q "pid $hack_pid.*SIGTERM\|killing pid $hack_pid\|pid $hack_pid.*kill" "$work/home/daemon.log" || {
  echo "no SIGTERM to the hack in the daemon's log:"; cat "$work/home/daemon.log"; fail=1; }
grep -q "pid $hack_pid.*terminated with signal\|pid $hack_pid.*crashed" "$work/home/daemon.log" && {
  echo "the hack died of its signal instead of ending"; fail=1; }
/usr/bin/python3 "$here/check_screens.py" "$work/pictures.txt" "$work"/shot??.png || fail=1
control="$work/home/prefix/drive_c/windows/control.ini"
grep -qiF 'LastShownFile=P:\' "$control" 2> /dev/null || {
  echo "control.ini lacks LastShownFile=P:\:"; cat "$control"; fail=1; }
# The hack's switches were for its run only: the settings keep what the person set.
for key in SlideTime ShowFileName FitToScreen Transitions; do
  grep -qi "^$key=" "$control" 2> /dev/null && { echo "control.ini took the switch's $key:"; cat "$control"; fail=1; }
done
# The preview in a window of its own: the show of the 1024 x 768 screen in a 512 x 384
# window, so each picture at half its size; it too ends on SIGTERM. Like the saver's other
# window runs it leaves the sanitizer's leak check to the headless runs: the libraries SDL
# loads for a window keep blocks to the end. Black bars, so that the picture's size can be
# measured.
env HOME="$work/home" WINHOST_PREFIX="$work/home/preview-prefix" \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "${as_user[@]}" \
  "$hack" -window --fill off --no-fit-to-screen --no-file-names --pictures "$work/pictures" > "$work/home/preview.out" 2>&1 &
preview=$!
sleep 3
import -window root "$work/preview.png" 2> /dev/null
kill -TERM $preview; wait $preview
status=$?
[ $status -eq 0 ] || { echo "the preview ended with $status:"; cat "$work/home/preview.out"; fail=1; }
/usr/bin/python3 "$here/check_preview.py" "$work/pictures.txt" "$work/preview.png" || fail=1

find "$work/pictures" -printf '%P %s %T@\n' | sort > "$work/pictures.after"
cmp -s "$work/pictures.before" "$work/pictures.after" || { echo "the image folder was changed"; fail=1; }
[ $fail -eq 0 ] && echo "the daemon showed lumisca's pictures with their captions and ended it cleanly"
exit $fail
