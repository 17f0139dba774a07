#!/usr/bin/env bash
# lumisca under the real X screen-saver daemon, as a person meets it, one case a run:
#   activations  two activations begin with different pictures (the show goes on where the
#                last one stopped)
#   preview      the settings pane's preview (a second hack, in a window of its own) while the
#                daemon's hack shows: both run, and the daemon's hack goes on drawing
#   settings     the saver's own settings open (lumisca /c) when the daemon activates: the
#                hack shows its pictures all the same
#   folders      folders as the daemon's pane gives them, without a shell: "~/Bilder", and a
#                long folder with blanks that the pane wrapped with tabs inside its quotes;
#                each shows its own pictures, not the image folder's
# Usage: daemon_shows_test.sh <build folder> <work folder> <case>
set -u
build=$1 work=$2 case=$3
source "$(dirname "$0")/daemon_harness.sh"
daemon_prepare

# Twelve pictures in the image folder, one in each of the pane's folders; each a colour of
# its own, so a screen shot tells which one shows.
wrapped="Sommer am See mit Freunden und der ganzen Familie"
{
  for n in $(seq 10 21); do echo "image/Bild $n.bmp|BMP|$((n * 11)),$((250 - n * 9)),$((n * 5))"; done
  echo "Bilder/Hund im Schnee.bmp|BMP|230,40,200"
  echo "$wrapped/Boot am Abend.bmp|BMP|40,230,230"
} > "$work/pictures.txt"
/usr/bin/python3 "$here/make_pictures.py" "$work/pictures.txt" "$work/made" || exit 1
mv "$work/made/image"/* "$work/pictures/" && mv "$work/made/Bilder" "$work/made/$wrapped" "$home/"
sed -i 's|^image/||' "$work/pictures.txt"
daemon_user
daemon_xvfb

# Whole pictures that stay: a screen shot is one picture's colour.
show="--no-transitions --no-file-names --fill off --slide-time 60"
fail=0
shot() {
  import -window root "$work/$1.png" 2> /dev/null
  /usr/bin/python3 "$here/picture_on_screen.py" "$work/pictures.txt" "$work/$1.png"
}
# The picture on the screen once one shows (the expected one, when given), within 15 s: a
# loaded machine takes a while to start a hack.
picture_shown() {
  local name=$1 expected=${2:-} picture=none
  for _ in $(seq 30); do
    picture=$(shot "$name")
    [ "$picture" != none ] && { [ -z "$expected" ] || [ "$picture" = "$expected" ]; } && break
    sleep 0.5
  done
  echo "$picture"
}
alive() { kill -0 "$1" 2> /dev/null; }
no_failure() {
  if daemon_hack_failed "$1"; then echo "the daemon saw lumisca fail"; fail=1; fi
}

case $case in
  activations)
    daemon_settings "$work/pictures" <<< "\"Lumisca\" $hack $show -root"
    daemon_start
    shown=()
    for n in 1 2; do
      daemon_command -activate
      pid=$(daemon_wait_hack $n) || exit 1
      shown+=("$(picture_shown activation$n)")
      no_failure "$pid"
      daemon_deactivate "$pid" || fail=1
    done
    if [ "${shown[0]}" = none ] || [ "${shown[0]}" = "${shown[1]}" ]; then
      echo "the activations began with \"${shown[0]}\" and \"${shown[1]}\""; fail=1
    fi
    ;;
  preview)
    daemon_settings "$work/pictures" <<< "\"Lumisca\" $hack $show -root"
    daemon_start
    daemon_command -activate
    pid=$(daemon_wait_hack 1) || exit 1
    before=$(picture_shown before)
    # The pane's preview: the same hack, the same settings, a window of its own.
    "${daemon_env[@]}" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
      "${as_user[@]}" "$hack" $show -window > "$home/preview.out" 2>&1 &
    preview=$!
    sleep 3
    alive $preview || { echo "the preview ended at once:"; cat "$home/preview.out"; fail=1; }
    alive "$pid" || { echo "the daemon's hack ended when the preview started"; fail=1; }
    after=$(picture_shown after)
    [ "$before" != none ] && [ "$after" != none ] || {
      echo "the daemon's screen showed \"$before\", then \"$after\" beside the preview"; fail=1; }
    kill -TERM $preview 2> /dev/null
    wait $preview
    status=$?
    [ $status -eq 0 ] || { echo "the preview ended with $status:"; cat "$home/preview.out"; fail=1; }
    no_failure "$pid"
    daemon_deactivate "$pid" || fail=1
    ;;
  settings)
    daemon_settings "$work/pictures" <<< "\"Lumisca\" $hack $show -root"
    daemon_start
    "${daemon_env[@]}" WINHOST_DESKTOP=window WINHOST_LOG="$home/settings.log" \
      ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
      "${as_user[@]}" "$work/inst/bin/lumisca" /c > "$home/settings.out" 2>&1 &
    settings=$!
    for _ in $(seq 50); do grep -q "dialog open 2003" "$home/settings.log" 2> /dev/null && break; sleep 0.2; done
    grep -q "dialog open 2003" "$home/settings.log" 2> /dev/null || {
      echo "the settings did not open:"; cat "$home/settings.out"; exit 1; }
    daemon_command -activate
    pid=$(daemon_wait_hack 1) || exit 1
    picture=$(picture_shown activated)
    alive "$pid" || { echo "the hack ended while the settings were open"; fail=1; }
    [ "$picture" != none ] || { echo "the hack showed no picture while the settings were open"; fail=1; }
    no_failure "$pid"
    daemon_deactivate "$pid" || fail=1
    alive $settings || { echo "the settings ended:"; cat "$home/settings.out"; fail=1; }
    kill -TERM $settings 2> /dev/null
    wait $settings 2> /dev/null
    ;;
  folders)
    daemon_settings "$work/pictures" <<EOT
"Tilde" $hack $show --pictures ~/Bilder -root
"Wrapped" $hack $show --pictures "$home/Sommer am See mit<WRAP>Freunden und der ganzen Familie" -root
EOT
    # The pane wraps a long line: a backslash, a line end and tabs, inside the quotes.
    /usr/bin/perl -0pi -e 's/<WRAP>/\\\n\t\t\t/' "$home/.xscreensaver"
    daemon_start
    n=0
    for expected in "Bilder/Hund im Schnee.bmp" "$wrapped/Boot am Abend.bmp"; do
      n=$((n + 1))
      daemon_command -select $n
      pid=$(daemon_wait_hack $n) || exit 1
      picture=$(picture_shown folder$n "$expected")
      alive "$pid" || { echo "hack $n ended:"; cat "$home/daemon.log"; fail=1; }
      [ "$picture" = "$expected" ] || { echo "hack $n showed \"$picture\", not \"$expected\""; fail=1; }
      no_failure "$pid"
      daemon_deactivate "$pid" || fail=1
    done
    ;;
  *)
    echo "no case $case"; exit 2 ;;
esac
[ $fail -eq 0 ] && echo "$case: as a person would see it"
exit $fail
