# Shared steps of the single-game end-to-end tests (source after harness.sh):
# the game program's helpers (program_lib.sh: zxp_setup makes the data
# folder ZXH_WORK, zxp_probe runs the probe) with zxgame.exe in place of the
# game program.
#   zxg_wait_control REGEX SECONDS            a control line "id visible text"
#   zxg_click ID                              a press of a visible dialog's button
#   zxg_shots_until REGEX SECONDS PREFIX      screenshots until the log matches
#   zxg_dialog_shot NAME                      the screen with its dialogs, kept
#                                             as e2e_NAME.png
. "$ZX_ROOT/tests/e2e/program_lib.sh"

zxg_wait_control() {   # regex seconds
  local deadline=$((SECONDS + $2)) listing
  while [ $SECONDS -lt $deadline ]; do
    listing=$(zxp_probe list)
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

zxg_click() { zxp_probe click "$1" >/dev/null; }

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

# The whole screen with the game's dialogs (windows of their own inside
# the Wine desktop); a copy is kept in the build tree.
zxg_dialog_shot() {   # name
  zxp_shot "$ZXH_WORK/$1.png" 2>/dev/null || return 1
  cp "$ZXH_WORK/$1.png" "${ZX_SHOT_DIR:-$ZX_WIN}/e2e_$1.png" 2>/dev/null
  return 0
}
