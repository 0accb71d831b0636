#!/usr/bin/env bash
# End to end, the game's edges, one run each:
#   joystick   joystick control without a joystick: the "Zintrix Error" box
#              is answered with OK and the game plays with the mouse (Esc,
#              Quit in the pause, exit 0);
#   bare       a bare X server: DirectDraw cannot start, its "ERROR" box and
#              "Error starting game" follow, and the program ends with 0;
#   nofield    a field that does not exist: "Files are mising.", and the
#              program ends with 1 only once the status window's Cancel is
#              pressed.
set -uo pipefail
ZX_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
ZX_WIN=${ZX_WIN:?the Windows build tree}
CASE=${4:?joystick|bare|nofield}
[ "$CASE" = bare ] && export ZXH_DESKTOP=none
. "$ZX_ROOT/scripts/harness.sh"
. "$ZX_ROOT/tests/e2e/game_lib.sh"
zxp_setup "$1" "$2" "$3"
work=$ZXH_WORK
log=$work/zintrix.log
case $CASE in
joystick)
  zxh_start "$work" zxgame.exe size=1 clock=1 half=5 input=0 speed=1 debug=0x1000 || zxh_fail "could not start"
  zxh_wait_log "$log" 'GameLoopStart' 60 || zxh_fail "the period did not start"
  grep -qx 'Zintrix Error' "$ZXH_DIR/boxes.txt" || zxh_fail "no joystick box"
  sleep 1
  xdotool key Escape
  zxg_wait_control '^1710 1 [0-9]+:[0-5][0-9] left in game$' 30 || zxh_fail "no pause dialog"
  zxg_click 105 || zxh_fail "could not press Quit"
  zxh_wait_exit 60 || zxh_fail "zxgame did not end"
  [ "$ZXH_RC" = 0 ] || zxh_fail "zxgame exited with $ZXH_RC"
  ;;
bare)
  zxh_start "$work" zxgame.exe size=1 clock=1 half=1 debug=0x1000 || zxh_fail "could not start"
  zxh_wait_exit 90 || zxh_fail "zxgame did not end"
  [ "$ZXH_RC" = 0 ] || zxh_fail "zxgame exited with $ZXH_RC"
  grep -q 'Init Direct Draw Failed' "$log" || zxh_fail "no DirectDraw failure in the log"
  grep -qx 'ERROR' "$ZXH_DIR/boxes.txt" || zxh_fail "no DirectDraw box"
  grep -qx 'WinZintrix ERROR' "$ZXH_DIR/boxes.txt" || zxh_fail "no 'Error starting game' box"
  grep -q 'Level 1000 Message:  InitGame Done' "$log" || zxh_fail "the game did not end cleanly"
  ;;
nofield)
  zxh_start "$work" zxgame.exe field=nothere.fld debug=0x1000 || zxh_fail "could not start"
  zxh_wait_log "$log" 'Game init failed' 60 || zxh_fail "the set-up did not fail"
  grep -q 'Failed LoadField' "$log" || zxh_fail "no LoadField line"
  zxg_wait_control '^2 1 Cancel$' 30 || zxh_fail "no status window after the failure"
  echo "$ZXG_LISTING" | grep -q '^dialog Starting Game$' || zxh_fail "the status window has lost its title"
  zxg_dialog_shot game_status || zxh_fail "no screenshot of the status window"
  grep -qx 'ERROR' "$ZXH_DIR/boxes.txt" || zxh_fail "no 'Files are mising.' box"
  sleep 2
  kill -0 "$ZXH_PID" 2>/dev/null || zxh_fail "zxgame ended before its status window was closed"
  zxg_click 2 || zxh_fail "could not press Cancel"
  zxh_wait_exit 30 || zxh_fail "zxgame did not end after Cancel"
  [ "$ZXH_RC" = 1 ] || zxh_fail "zxgame exited with $ZXH_RC, expected 1"
  ;;
esac
grep -q 'zxgame: done' "$log" || zxh_fail "no clean end"
echo "PASS: zxgame $CASE"
