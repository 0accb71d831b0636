# End-to-end harness for our Windows programs (source it from bash).
# It runs one program at a time under Wine inside a Wine virtual desktop on
# its own virtual X server, with the project's Wine prefix and the null sound
# device, and offers: wait for a window or a log line, screenshot as PNG,
# keys and clicks, and a stop that always ends everything within a limit.
# Message boxes never hang a run: a watcher answers every box with Return and
# records its title in $ZXH_DIR/boxes.txt.
#
#   zxh_start WORKDIR PROGRAM.exe [args...]   start (sets ZXH_PID, DISPLAY)
#   zxh_wait_window NAME SECONDS               a window whose title matches
#   zxh_wait_log FILE REGEX SECONDS            a line in a log file
#   zxh_wait_exit SECONDS                      program ended; sets ZXH_RC
#   zxh_screenshot OUT.png                     whole virtual screen
#   zxh_key KEY...   zxh_click X Y             input to the focused window
#   zxh_stop                                   stop everything (idempotent)
#
# ZXH_DESKTOP (default 640x480) sizes the virtual desktop; "none" means the
# bare X server, where the display mode cannot be set.
#
# Needs: ZX_WIN (the Windows build tree, for the Wine prefix) and ZX_ROOT.

. "$ZX_ROOT/scripts/wine-desktop.sh"
ZXH_DESKTOP=${ZXH_DESKTOP:-640x480}
ZXH_BOX_TITLES='^(ERROR|WinZintrix ERROR|Error|Critical Error|Zintrix Error|In construction\.\.\.)$'

zxh_log() { echo "harness: $*" >&2; }

zxh_start() {
  local workdir=$1; shift
  ZXH_DIR=$(mktemp -d "${TMPDIR:-/tmp}/zxh.XXXXXX")
  export WINEPREFIX=$ZX_WIN/wineprefix WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all}
  export ALSA_CONFIG_PATH=$ZX_ROOT/scripts/alsa-null.conf
  # A display number of our own, reported by the server itself.
  Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$ZXH_DIR/display" 2>"$ZXH_DIR/xvfb.log" &
  ZXH_XPID=$!
  local i
  for i in $(seq 100); do
    [ -s "$ZXH_DIR/display" ] && break
    sleep 0.1
  done
  [ -s "$ZXH_DIR/display" ] || { zxh_log "Xvfb did not start"; cat "$ZXH_DIR/xvfb.log" >&2; return 1; }
  export DISPLAY=:$(head -n1 "$ZXH_DIR/display")
  # Programs run inside the Wine virtual desktop "zx" unless ZXH_DESKTOP is
  # "none" (the bare X server).
  zx_wine_desktop "$ZXH_DESKTOP"
  (cd "$workdir" && exec wine "$@") >"$ZXH_DIR/wine.out" 2>&1 &
  ZXH_PID=$!
  ZXH_RC=
  zxh_watch_boxes &
  ZXH_WATCH=$!
  zxh_log "started $* on $DISPLAY (pid $ZXH_PID)"
}

# Answers message boxes so that no run waits on one.
zxh_watch_boxes() {
  local w title
  while kill -0 "$ZXH_PID" 2>/dev/null; do
    for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
      title=$(xdotool getwindowname "$w" 2>/dev/null) || continue
      if [[ $title =~ $ZXH_BOX_TITLES ]]; then
        echo "$title" >>"$ZXH_DIR/boxes.txt"
        xdotool windowactivate --sync "$w" key Return 2>/dev/null || xdotool key --window "$w" Return 2>/dev/null
        sleep 0.5
      fi
    done
    sleep 0.3
  done
}

zxh_wait_window() {   # name seconds
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do
    xdotool search --name "$1" >/dev/null 2>&1 && return 0
    kill -0 "$ZXH_PID" 2>/dev/null || return 1
    sleep 0.2
  done
  zxh_log "no window '$1' within $2 s"
  return 1
}

zxh_wait_log() {   # file regex seconds
  local deadline=$((SECONDS + $3))
  while [ $SECONDS -lt $deadline ]; do
    [ -f "$1" ] && grep -Eq "$2" "$1" && return 0
    sleep 0.2
  done
  zxh_log "no line /$2/ in $1 within $3 s"
  return 1
}

zxh_wait_exit() {   # seconds; the program's exit code lands in ZXH_RC
  local deadline=$((SECONDS + $1))
  while [ $SECONDS -lt $deadline ]; do
    if ! kill -0 "$ZXH_PID" 2>/dev/null; then
      wait "$ZXH_PID"
      ZXH_RC=$?
      return 0
    fi
    sleep 0.2
  done
  zxh_log "the program did not end within $1 s"
  return 1
}

zxh_screenshot() {   # out.png
  xwd -root -silent -display "$DISPLAY" | convert xwd:- "png:$1"
}

zxh_key() { xdotool key --delay 50 "$@"; }
zxh_click() { xdotool mousemove "$1" "$2" click 1; }

zxh_stop() {
  [ -n "${ZXH_DIR:-}" ] || return 0
  if [ -n "${ZXH_PID:-}" ] && kill -0 "$ZXH_PID" 2>/dev/null; then
    kill "$ZXH_PID" 2>/dev/null
  fi
  wineserver -k 2>/dev/null
  timeout 10 wineserver -w 2>/dev/null
  [ -n "${ZXH_WATCH:-}" ] && kill "$ZXH_WATCH" 2>/dev/null
  [ -n "${ZXH_XPID:-}" ] && kill "$ZXH_XPID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$ZXH_DIR"
  ZXH_PID= ZXH_WATCH= ZXH_XPID= ZXH_DIR=
}

# For test scripts: a fresh working folder ZXH_WORK holding a copy of the
# program, removed (with everything stopped) when the script exits, and
# zxh_fail, which prints the program's debug log and exits 1.
zxh_test_setup() {   # program.exe
  ZXH_WORK=$(mktemp -d)
  trap 'zxh_stop; rm -rf "$ZXH_WORK"' EXIT
  cp "$1" "$ZXH_WORK/"
}
zxh_fail() {
  echo "FAIL: $*"
  [ -f "$ZXH_WORK/zintrix.log" ] && sed 's/^/  log: /' "$ZXH_WORK/zintrix.log"
  exit 1
}

# For test scripts: runs PROGRAM (copied into ZXH_WORK) with ARG until its
# debug log matches READY, takes the screenshot $ZXH_WORK/shot.png (a copy
# lands in the Windows build tree, or $ZX_SHOT_DIR, as e2e_NAME.png), then
# waits for the program to end and fails unless it exits with 0, logs
# "<program>: done" and showed no message box.
zxh_show_and_shoot() {   # program.exe arg ready-regex name seconds
  local exe=$1 arg=$2 ready=$3 name=$4 seconds=$5 stem=${1%.exe}
  zxh_start "$ZXH_WORK" "$exe" "$arg" || zxh_fail "could not start"
  zxh_wait_log "$ZXH_WORK/zintrix.log" "$ready" "$seconds" || zxh_fail "no '$ready' in the log"
  sleep 2
  zxh_screenshot "$ZXH_WORK/shot.png" || zxh_fail "no screenshot"
  cp "$ZXH_WORK/shot.png" "${ZX_SHOT_DIR:-$ZX_WIN}/e2e_$name.png" 2>/dev/null
  zxh_wait_exit 120 || zxh_fail "$stem did not end"
  [ "$ZXH_RC" = 0 ] || zxh_fail "$stem exited with $ZXH_RC"
  grep -q "$stem: done" "$ZXH_WORK/zintrix.log" || zxh_fail "no clean end in the log"
  [ ! -s "$ZXH_DIR/boxes.txt" ] || zxh_fail "message boxes appeared: $(cat "$ZXH_DIR/boxes.txt")"
}
