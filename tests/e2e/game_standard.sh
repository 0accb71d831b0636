#!/usr/bin/env bash
# End to end: a Standard game of 0-minute periods stays tied: "End of
# first half", then "End of second half" with Continue, then overtime
# periods, each ending tied with "End of overtime period"; Quit in the
# second overtime's dialog ends the program with 0 after four periods, each
# with its period-over picture.
set -uo pipefail
ZX_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
ZX_WIN=${ZX_WIN:?the Windows build tree}
. "$ZX_ROOT/scripts/harness.sh"
. "$ZX_ROOT/tests/e2e/game_lib.sh"
zxp_setup "$1" "$2" "$3"
work=$ZXH_WORK
zxh_start "$work" zxgame.exe field=ice.fld size=1 clock=2 half=0 overtime=0 speed=20 debug=0x1000 ||
  zxh_fail "could not start"
n=0
for text in 'End of first half' 'End of second half' 'End of overtime period' 'End of overtime period'; do
  n=$((n + 1))
  zxg_wait_control "^1710 1 $text\$" 90 || zxh_fail "no '$text' dialog"
  echo "$ZXG_LISTING" | grep -q '^1707 1 &Continue Game$' || zxh_fail "no Continue after '$text'"
  echo "$ZXG_LISTING" | grep -q '^1711 0 ' || zxh_fail "Replay shown after '$text'"
  if [ $n = 4 ]; then
    zxg_click 105 || zxh_fail "could not press Quit"
  else
    zxg_click 1707 || zxh_fail "could not press Continue"
  fi
  # The dialog must be gone before the next one is looked for.
  sleep 1
done
zxh_wait_exit 60 || zxh_fail "zxgame did not end"
[ "$ZXH_RC" = 0 ] || zxh_fail "zxgame exited with $ZXH_RC"
periods=$(grep -c 'Level 1000 Message:  PlayGame Done' "$work/zintrix.log")
[ "$periods" = 4 ] || zxh_fail "$periods periods played"
pictures=$(grep -c 'Level 1000 Message:  ShowPeriodOverMessage' "$work/zintrix.log")
[ "$pictures" = 4 ] || zxh_fail "$pictures period-over pictures"
[ ! -s "$ZXH_DIR/boxes.txt" ] || zxh_fail "message boxes appeared: $(cat "$ZXH_DIR/boxes.txt")"
echo "PASS: a tied Standard game through halftime and overtime"
