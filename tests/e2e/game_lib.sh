# Shared steps of the single-game end-to-end tests (source after harness.sh):
# a working folder with zxgame.exe, the probe and a fresh data set, and the
# probe's reads and presses of the game's dialogs.
#   zxg_setup GAME.exe PROBE.exe ZXDATA.exe   working folder ZXH_WORK
#   zxg_dialogs                               the probe's listing
#   zxg_wait_control REGEX SECONDS            a control line "id visible text"
#   zxg_click ID                              a press of a visible dialog's button
#   zxg_shots_until REGEX SECONDS PREFIX      screenshots until the log matches
#   zxg_dialog_shot NAME                      the screen with its dialogs, kept
#                                             as e2e_NAME.png

zxg_setup() {   # game probe zxdata
  zxh_test_setup "$1"
  cp "$2" "$ZXH_WORK/"
  WINEPREFIX=$ZX_WIN/wineprefix WINEARCH=win32 WINEDEBUG=-all wine "$3" "$ZXH_WORK" >/dev/null 2>&1 ||
    zxh_fail "the data generator failed"
  [ -f "$ZXH_WORK/Fields/ice.fld" ] || zxh_fail "no data set in $ZXH_WORK"
  # The generator ran without a display: its Wine server must be gone before
  # the game starts one on the virtual X server.
  WINEPREFIX=$ZX_WIN/wineprefix wineserver -k 2>/dev/null
  WINEPREFIX=$ZX_WIN/wineprefix timeout 10 wineserver -w 2>/dev/null
}

zxg_dialogs() { (cd "$ZXH_WORK" && wine zxprobe.exe list 2>/dev/null | tr -d '\r'); }

zxg_wait_control() {   # regex seconds
  local deadline=$((SECONDS + $2)) listing
  while [ $SECONDS -lt $deadline ]; do
    listing=$(zxg_dialogs)
    if echo "$listing" | grep -Eq "$1"; then
      ZXG_LISTING=$listing
      return 0
    fi
    kill -0 "$ZXH_PID" 2>/dev/null || break
    sleep 0.3
  done
  zxh_log "no control /$1/ within $2 s; last listing:"
  echo "$listing" | sed 's/^/  probe: /' >&2
  return 1
}

zxg_click() { (cd "$ZXH_WORK" && wine zxprobe.exe click "$1" >/dev/null 2>&1); }

# Screenshots $ZXH_WORK/PREFIX-N.png as fast as they come until the log
# matches (or the time is up); sets ZXG_SHOTS to their count.
zxg_shots_until() {   # regex seconds prefix
  local deadline=$((SECONDS + $2)) n=0
  while [ $SECONDS -lt $deadline ]; do
    zxh_screenshot "$ZXH_WORK/$3-$n.png" && n=$((n + 1))
    grep -Eq "$1" "$ZXH_WORK/zintrix.log" 2>/dev/null && break
  done
  ZXG_SHOTS=$n
}

# Colours in the 320x200 picture at the top left of a screenshot.
zxg_colours() { convert "$1" -crop 320x200+0+0 +repage -unique-colors txt:- | grep -c '#'; }

# The whole screen through the X server's compositing of every window (the
# game's dialogs are windows of their own inside the Wine desktop, which a
# plain root dump leaves out); a copy is kept in the build tree.
zxg_dialog_shot() {   # name
  import -display "$DISPLAY" -window root "$ZXH_WORK/$1.png" 2>/dev/null || return 1
  cp "$ZXH_WORK/$1.png" "${ZX_SHOT_DIR:-$ZX_WIN}/e2e_$1.png" 2>/dev/null
  return 0
}
