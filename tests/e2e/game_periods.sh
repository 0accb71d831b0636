#!/usr/bin/env bash
# End to end, the games of several periods, one run each:
#   standard      a Standard game of 0-minute periods stays tied: "End of
#                 first half", "End of second half" with Continue, then
#                 overtime periods, each ending tied with "End of overtime
#                 period"; Quit in the second overtime's dialog ends the
#                 program with 0 after four periods;
#   trisegmented  two 0-minute halves and a one-minute speed segment: "End
#                 of first half", "End of second half", then "End of game"
#                 whatever the score, without Continue; Quit ends the
#                 program with 0 after three periods.
# Each period shows its period-over picture; Replay is hidden after each.
set -uo pipefail
ZX_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
ZX_WIN=${ZX_WIN:?the Windows build tree}
CASE=${4:?standard|trisegmented}
. "$ZX_ROOT/scripts/harness.sh"
. "$ZX_ROOT/tests/e2e/game_lib.sh"
zxp_setup "$1" "$2" "$3"
work=$ZXH_WORK
case $CASE in
standard)
  args="clock=2 half=0 overtime=0"
  texts=('End of first half' 'End of second half' 'End of overtime period' 'End of overtime period')
  ;;
trisegmented)
  args="clock=3 half=0 overtime=1"
  texts=('End of first half' 'End of second half' 'End of game')
  ;;
*) zxh_fail "unknown case $CASE" ;;
esac
# shellcheck disable=SC2086
zxh_start "$work" zxgame.exe field=ice.fld size=1 $args speed=20 debug=0x1000 || zxh_fail "could not start"
n=0
for text in "${texts[@]}"; do
  n=$((n + 1))
  zxg_wait_control "^1710 1 $text\$" 90 || zxh_fail "no '$text' dialog"
  echo "$ZXG_LISTING" | grep -q '^1711 0 ' || zxh_fail "Replay shown after '$text'"
  if [ "$text" = 'End of game' ]; then
    echo "$ZXG_LISTING" | grep -q '^1707 0 ' || zxh_fail "Continue shown after '$text'"
  else
    echo "$ZXG_LISTING" | grep -q '^1707 1 &Continue Game$' || zxh_fail "no Continue after '$text'"
  fi
  if [ $n = ${#texts[@]} ]; then
    zxg_dialog_shot "game_${CASE}_last" || zxh_fail "no screenshot of the last dialog"
    zxg_click 105 || zxh_fail "could not press Quit"
  else
    zxg_click 1707 || zxh_fail "could not press Continue"
  fi
  # The dialog must be gone before the next one is looked for.
  sleep 1
done
zxh_wait_exit 60 || zxh_fail "zxgame did not end"
[ "$ZXH_RC" = 0 ] || zxh_fail "zxgame exited with $ZXH_RC"
log=$(tr -d '\r' <"$work/zintrix.log")
periods=$(grep -c '^Level 1000 Message:  PlayGame Done$' <<<"$log")
[ "$periods" = ${#texts[@]} ] || zxh_fail "$periods periods played"
pictures=$(grep -c '^Level 1000 Message:  ShowPeriodOverMessage$' <<<"$log")
[ "$pictures" = ${#texts[@]} ] || zxh_fail "$pictures period-over pictures"
[ ! -s "$ZXH_DIR/boxes.txt" ] || zxh_fail "message boxes appeared: $(cat "$ZXH_DIR/boxes.txt")"
grep -q 'zxgame: done' <<<"$log" || zxh_fail "no clean end"
echo "PASS: a $CASE game of ${#texts[@]} periods"
