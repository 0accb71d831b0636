#!/usr/bin/env bash
# End to end: a one-a-side, one-minute game of zxgame at clock speed x10.
# The field is drawn in game colours; Esc opens the pause dialog with the
# time left; Continue plays on; the period ends with the period-over picture
# (a tie, a win or a loss: its caption band over the last frame) and the
# "End of game" dialog without Continue and Replay; Quit ends the program
# with 0, the debug log holds the session's sequence, and the local
# player's file counts one more career game.
set -uo pipefail
ZX_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
ZX_WIN=${ZX_WIN:?the Windows build tree}
. "$ZX_ROOT/scripts/harness.sh"
. "$ZX_ROOT/tests/e2e/game_lib.sh"
zxp_setup "$1" "$2" "$3"
work=$ZXH_WORK
player=$work/Players/Human/Player1.ply
games_before=$(grep -i '^CareerGames' "$player" | awk '{print $2}' | tr -d '\r')
[ -n "$games_before" ] || zxh_fail "no CareerGames line in $player"

zxh_start "$work" zxgame.exe field=ice.fld size=1 clock=1 half=1 speed=10 debug=0x1000 || zxh_fail "could not start"
zxh_wait_log "$work/zintrix.log" 'GameLoopStart' 60 || zxh_fail "the period did not start"
sleep 0.4
zxh_screenshot "$work/field.png" || zxh_fail "no screenshot"
cp "$work/field.png" "${ZX_SHOT_DIR:-$ZX_WIN}/e2e_game_field.png" 2>/dev/null
n=$(zxg_colours "$work/field.png")
echo "field colours: $n"
[ "$n" -ge 6 ] || zxh_fail "the field picture holds only $n colours"

xdotool key Escape
zxg_wait_control '^1710 1 [0-9]+:[0-5][0-9] left in game$' 30 || zxh_fail "no pause dialog"
echo "$ZXG_LISTING" | grep -q '^1707 1 &Continue Game$' || zxh_fail "no Continue in the pause"
echo "$ZXG_LISTING" | grep -q '^1711 1 Instant &Replay$' || zxh_fail "no Replay in the pause"
zxg_dialog_shot game_pause || zxh_fail "no screenshot of the pause"
zxg_click 1707 || zxh_fail "could not press Continue"

zxh_wait_log "$work/zintrix.log" 'ShowPeriodOverMessage' 60 || zxh_fail "the period did not end"
zxg_shots_until 'PlayGame Done' 20 over
over=
for ((i = 0; i < ZXG_SHOTS; i++)); do
  # The caption's band: one colour (not black) along a row above and one
  # below the caption, where a frame of play has several.
  top=$(convert "$work/over-$i.png" -crop 240x1+40+70 +repage -unique-colors -format '%w:%[hex:p{0,0}]' info:)
  bottom=$(convert "$work/over-$i.png" -crop 240x1+40+130 +repage -unique-colors -format '%w:%[hex:p{0,0}]' info:)
  if [ "${top:0:8}" = "${bottom:0:8}" ] && [ "${top:0:2}" = 1: ] && [ "${top:2:6}" != 000000 ]; then
    over=$work/over-$i.png
    break
  fi
done
if [ -z "$over" ]; then
  for ((i = 0; i < ZXG_SHOTS; i++)); do cp "$work/over-$i.png" "${ZX_SHOT_DIR:-$ZX_WIN}/e2e_game_over_missed-$i.png"; done
  zxh_fail "no period-over picture among $ZXG_SHOTS screenshots (kept as e2e_game_over_missed-N.png)"
fi
cp "$over" "${ZX_SHOT_DIR:-$ZX_WIN}/e2e_game_over.png" 2>/dev/null

zxg_wait_control '^1710 1 End of game$' 30 || zxh_fail "no End of game dialog"
echo "$ZXG_LISTING" | grep -q '^1707 0 ' || zxh_fail "Continue is shown at the end of the game"
echo "$ZXG_LISTING" | grep -q '^1711 0 ' || zxh_fail "Replay is shown at the end of the game"
echo "$ZXG_LISTING" | grep -q '^1701 1 0$' || zxh_fail "the first score is not 0"
zxg_dialog_shot game_end || zxh_fail "no screenshot of the last dialog"
zxg_click 105 || zxh_fail "could not press Quit"
zxh_wait_exit 60 || zxh_fail "zxgame did not end"
[ "$ZXH_RC" = 0 ] || zxh_fail "zxgame exited with $ZXH_RC"
[ ! -s "$ZXH_DIR/boxes.txt" ] || zxh_fail "message boxes appeared: $(cat "$ZXH_DIR/boxes.txt")"

# The session's lines at level 0x1000, in order.
want='NewGame InitGame PlayGame CreateObjectsDone SetupPlayerStats GameLoopStart DisplayPauseGame LoadStatsIntoDialog GameLoopDone GameLoopStart GameLoopDone ShowPeriodOverMessage FinishPlayerStats PlayGame_Done LoadStatsIntoDialog DestroyGame InitGame_Done'
got=$(tr -d '\r' <"$work/zintrix.log" | sed -n 's/^Level 1000 Message:  \(NewGame\|InitGame\|InitGame Done\|PlayGame\|PlayGame Done\|CreateObjectsDone\|SetupPlayerStats\|GameLoopStart\|GameLoopDone\|DisplayPauseGame\|LoadStatsIntoDialog\|ShowPeriodOverMessage\|FinishPlayerStats\|DestroyGame\)$/\1/p' | tr ' ' _ | tr '\n' ' ' | sed 's/ $//')
[ "$got" = "$want" ] || zxh_fail "log sequence: $got"
grep -q 'zxgame: done' "$work/zintrix.log" || zxh_fail "no clean end"
games_after=$(grep -i '^CareerGames' "$player" | awk '{print $2}' | tr -d '\r')
[ "$games_after" = $((games_before + 1)) ] || zxh_fail "CareerGames $games_before -> $games_after"
echo "PASS: a single game from the status window to the last dialog"
