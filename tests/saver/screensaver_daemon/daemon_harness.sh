# What the tests of lumisca under the real X screen-saver daemon share, sourced by each: the
# build installed into a temporary prefix, a private X server, the daemon run as an ordinary
# user (it refuses to start hacks as root: as nobody then, in folders it may use), asked
# through xscreensaver-command, and the hacks it forks found in its log.
# The caller sets `build` and `work`; after daemon_prepare, `hack` is the installed hack and
# `home` the daemon's home folder (its prefix `$home/prefix`).

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
daemon="" xvfb=""
as_user=()

daemon_prepare() {
  for tool in Xvfb xscreensaver xscreensaver-command import; do
    command -v $tool > /dev/null || { echo "$tool is not installed: skipped"; exit 77; }
  done
  rm -rf "$work" && mkdir -p "$work/home" "$work/pictures"
  home="$work/home"
  cmake --install "$build" --prefix "$work/inst" > "$work/install.log" || { cat "$work/install.log"; exit 1; }
  hack="$work/inst/libexec/xscreensaver/lumisca"
  [ -x "$hack" ] || { echo "the hack is not installed at $hack"; exit 1; }
  mkdir -p "$home/prefix/drive_c/windows"
  trap daemon_stop EXIT
}

# Once the pictures and the prefix are made: everything readable (and the home and prefix
# writable) by the user the daemon runs as.
daemon_user() {
  if [ "$(id -u)" -eq 0 ]; then
    chmod -R a+rX "$work" && chmod 777 "$home" && chmod -R a+rwX "$home/prefix"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  fi
  daemon_user_env
}

# A private X server of the size given (default 1024x768), with the server's further
# options given after it; sets DISPLAY.
daemon_xvfb() {
  local size=${1:-1024x768}
  [ $# -gt 0 ] && shift
  exec 3< <(Xvfb -displayfd 1 -screen 0 "${size}x24" -nolisten tcp -ac "$@" 2> "$work/xvfb.log" &
            echo $! > "$work/xvfb.pid"; wait)
  read -r -t 10 number <&3 || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  xvfb=$(cat "$work/xvfb.pid")
  export DISPLAY=":$number"
}

daemon_stop() {
  [ -n "$daemon" ] && kill $daemon 2> /dev/null
  [ -n "$xvfb" ] && kill $xvfb 2> /dev/null
}

# Writes ~/.xscreensaver: one hack a line given on standard input (the `programs:` value's
# lines, without their "\n\" ends), the image folder, nothing between activation and the hack.
daemon_settings() {
  local image_folder=$1
  {
    printf 'mode:\t\tone\nselected:\t0\nlock:\t\tFalse\nsplash:\t\tFalse\n'
    printf 'fade:\t\tFalse\nunfade:\t\tFalse\ntimeout:\t1:00:00\n'
    printf 'imageDirectory:\t%s\n' "$image_folder"
    printf 'programs:\t\\\n'
    while IFS= read -r line; do printf '\t%s \\n\\\n' "$line"; done
    printf '\n'
  } > "$home/.xscreensaver"
  chmod a+r "$home/.xscreensaver"
}

# As the daemon's user, with its home and prefix: "${daemon_env[@]}" [VARIABLE=VALUE]...
# "${as_user[@]}" PROGRAM, which started with `&` leaves the program's number in $!.
daemon_env=()
daemon_user_env() {
  daemon_env=(env HOME="$home" WINHOST_PREFIX="$home/prefix")
}
daemon_run() {
  "${daemon_env[@]}" "${as_user[@]}" "$@"
}

daemon_start() {
  "${daemon_env[@]}" "${as_user[@]}" xscreensaver --no-splash --verbose --log "$home/daemon.log" > "$home/daemon.out" 2>&1 &
  daemon=$!
  for _ in $(seq 50); do daemon_command -version && return 0; sleep 0.2; done
  echo "the daemon does not answer"; cat "$home/daemon.log"; exit 1
}

daemon_command() {
  daemon_run xscreensaver-command "$@" > /dev/null 2>&1
}

# The process numbers of the lumisca hacks the daemon forked so far, oldest first.
daemon_hacks() {
  sed -n 's/.*forked ".*lumisca.*" in pid \([0-9]*\).*/\1/p' "$home/daemon.log" 2> /dev/null
}

# Waits for the daemon's `count`-th lumisca hack; prints its process number.
daemon_wait_hack() {
  local count=$1 pid
  for _ in $(seq 50); do
    pid=$(daemon_hacks | sed -n "${count}p")
    [ -n "$pid" ] && { echo "$pid"; return 0; }
    sleep 0.2
  done
  echo "the daemon did not start lumisca (hack $count)" >&2
  cat "$home/daemon.log" >&2
  return 1
}

# Deactivates and waits until the hack is gone.
daemon_deactivate() {
  local pid=$1
  daemon_command -deactivate
  for _ in $(seq 50); do kill -0 "$pid" 2> /dev/null || return 0; sleep 0.2; done
  echo "the hack is still running after deactivation"
  return 1
}

# Whether the daemon's log says a hack died or failed.
daemon_hack_failed() {
  grep -E "lumisca.*(crashed|exited with status [1-9]|terminated with signal)|pid $1.*(crashed|exited|terminated)" \
    "$home/daemon.log" 2> /dev/null
}
