#!/usr/bin/env bash
# End to end: the game program from its start to the menu and back out, in
# a fresh data folder without a settings file, driven by real keys and
# clicks: the centred title window with its pictures, the pressed button,
# the intro, the registration with a new player, the controls dialog and
# its settings file, the keys without action, Quit; a restart reads the
# settings; without the intro video the registration still comes, and its
# "&Quit" ends the program.
set -uo pipefail
ZX_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
ZX_WIN=${ZX_WIN:?the Windows build tree}
. "$ZX_ROOT/scripts/harness.sh"
. "$ZX_ROOT/tests/e2e/program_lib.sh"
zxp_setup "${1:?WinZintrix.exe}" "${2:?zxprobe.exe}" "${3:?zxdata.exe}"
data=$ZXP_DATA
main="Zintrix for Win95"
reg="Player Registration"

# 1. Start: the window, 640 x 400, centred on the 640 x 480 desktop.
zxp_start
zxh_wait_window "$main" 30 || zxh_fail "no main window"
zxp_wait_dialog "$reg" 40 || zxh_fail "no registration after the intro"
grep -q "could not be played\|sent no end" "$data/zintrix.log" && zxh_fail "the intro did not play to its end"
humans=$(ls "$data/Players/Human" | wc -l)
items=$(zxp_items "$reg" 10005 | wc -l)
[ "$items" = "$humans" ] || zxh_fail "the registration lists $items players, the folder holds $humans"
zxp_control "$reg" 10005 | grep -q 'sel=0 ' || zxh_fail "entry 0 is not selected"

# 2. "&New Player", "Al", OK: Al0.ply is written and selected.
zxh_key alt+n
zxp_wait_dialog "New Player" 10 || zxh_fail "no name dialog"
xdotool type --delay 80 Al
zxh_key Return
zxp_gone "New Player" 10 || zxh_fail "the name dialog stayed"
sleep 0.5
[ -f "$data/Players/Human/Al0.ply" ] || zxh_fail "Al0.ply was not written"
sed -n 2p "$data/Players/Human/Al0.ply" | tr -d '\r' | grep -qx 'Al' || zxh_fail "Al0.ply does not name Al"
grep -q 'Beginner.skt' "$data/Players/Human/Al0.ply" || zxh_fail "the new profile has no Beginner skate"
sel=$(zxp_control "$reg" 10005 | sed 's/.* sel=\([-0-9]*\) .*/\1/')
selected=$(zxp_items "$reg" 10005 | sed -n "$((sel + 1))p")
[ "$selected" = Al ] || zxh_fail "the selection is '$selected', not Al"
zxh_key Return
zxp_gone "$reg" 10 || zxh_fail "OK did not end the registration"
zxh_wait_log "$data/NetZX.log" $'^Player: Al\r?$' 10 || zxh_fail "no 'Player: Al' in the network log"

# 3. The menu: title and the four buttons as their files draw them.
sleep 1
read -r cx cy <<<"$(zxp_origin "$main")"
[ -n "${cx:-}" ] || zxh_fail "the main window is not visible"
zxp_probe show "$main" | grep -q '^client' || zxh_fail "no main window"
shot=$ZXH_WORK/menu.png
zxp_shot "$shot" || zxh_fail "no screenshot"
cp "$shot" "${ZX_SHOT_DIR:-$ZX_WIN}/e2e_program_menu.png" 2>/dev/null
wx=$(xdotool search --name "$main" getwindowgeometry 2>/dev/null | awk '/Geometry/ { print $2; exit }')
echo "main window: client at $cx,$cy; window $wx"
# Centred: the client area (640 x 400 less the frame) sits in the middle.
read -r _ _ _ cw ch <<<"$(zxp_probe show "$main" | grep '^client')"
awk -v x="$cx" -v y="$cy" -v w="$cw" -v h="$ch" 'BEGIN { exit !(x + w / 2 == 320 && y + h / 2 == 240) }' ||
  zxh_fail "the window is not centred (client $cx,$cy ${cw}x$ch)"
zxp_same_picture "$shot" $((cx + 20)) "$cy" "$data/zintword.bmp" || zxh_fail "the title is not drawn at (20, 0)"
x=40
for stem in sing net setup quit; do
  zxp_same_picture "$shot" $((cx + x)) $((cy + 310)) "$data/${stem}1.bmp" || zxh_fail "button $stem is not drawn"
  x=$((x + 150))
done
# A held mouse button shows the pressed picture; let go elsewhere, nothing
# is clicked.
xdotool mousemove $((cx + 490 + 55)) $((cy + 330)) mousedown 1
sleep 0.7
zxp_shot "$ZXH_WORK/pressed.png"
xdotool mousemove $((cx + 320)) $((cy + 150)) sleep 0.3 mouseup 1
cp "$ZXH_WORK/pressed.png" "${ZX_SHOT_DIR:-$ZX_WIN}/e2e_program_pressed.png" 2>/dev/null
zxp_same_picture "$ZXH_WORK/pressed.png" $((cx + 490)) $((cy + 310)) "$data/quit2.bmp" ||
  zxh_fail "the held Quit button does not show quit2.bmp"
kill -0 "$ZXH_PID" || zxh_fail "letting go off the button quit"

# 4. Controls: Alt+C, Keyboard, debug level 4100, OK.
zxh_key alt+c
zxp_wait_dialog "Controls Setup" 10 || zxh_fail "Alt+C opened no controls dialog"
zxp_control "Controls Setup" 1502 | grep -q 'chk=1' || zxh_fail "mouse is not checked without a settings file"
zxh_key alt+k Tab
xdotool type --delay 80 4100
zxh_key Return
zxp_gone "Controls Setup" 10 || zxh_fail "OK did not end the controls dialog"
tr -d '\r' <"$ZXP_INI" 2>/dev/null | grep -A3 '^\[Controls\]' | grep -qx 'InputType=2' ||
  zxh_fail "no InputType=2 under [Controls]: $(cat "$ZXP_INI" 2>/dev/null)"
zxh_wait_log "$data/zintrix.log" 'Debug Level Set To 4100' 10 || zxh_fail "no 'Debug Level Set To 4100'"

# 5. Alt+P and Alt+Z open nothing.
zxh_key alt+p alt+z
sleep 1
[ -z "$(zxp_probe list)" ] || zxh_fail "a dialog came after Alt+P/Alt+Z: $(zxp_probe list | head -n1)"

# 6. Quit: exit 0, the network log's closing line in the debug log.
zxh_key alt+q
zxh_wait_exit 20 || zxh_fail "Alt+Q did not end the program"
[ "$ZXH_RC" = 0 ] || zxh_fail "exit code $ZXH_RC after Quit"
tr -d '\r' <"$data/zintrix.log" | grep -qx 'Closing Network Log File' || zxh_fail "no closing line in the debug log"
[ ! -s "$ZXH_DIR/boxes.txt" ] || zxh_fail "message boxes: $(cat "$ZXH_DIR/boxes.txt")"
zxh_stop

# 7. A restart reads the settings file: Keyboard is checked.
zxp_start
zxp_wait_dialog "$reg" 40 || zxh_fail "no registration after a restart"
zxh_key Return
zxp_gone "$reg" 10 || zxh_fail "OK did not end the registration"
zxh_key alt+c
zxp_wait_dialog "Controls Setup" 10 || zxh_fail "no controls dialog after a restart"
zxp_control "Controls Setup" 1503 | grep -q 'chk=1' || zxh_fail "Keyboard is not checked after a restart"
zxp_control "Controls Setup" 1502 | grep -q 'chk=0' || zxh_fail "Mouse is still checked after a restart"
zxh_key Escape
zxp_gone "Controls Setup" 10 || zxh_fail "Escape did not end the controls dialog"
zxh_key alt+q
zxh_wait_exit 20 || zxh_fail "Alt+Q did not end the restarted program"
[ "$ZXH_RC" = 0 ] || zxh_fail "exit code $ZXH_RC after the restart"
zxh_stop

# 8. Without the video the registration still comes; its "&Quit" ends the
# program with 0.
rm -f "$data/avi/zintw2.avi"
zxp_start
zxp_wait_dialog "$reg" 30 || zxh_fail "no registration without the intro video"
zxh_key alt+q
zxh_wait_exit 20 || zxh_fail "the registration's Quit did not end the program"
[ "$ZXH_RC" = 0 ] || zxh_fail "exit code $ZXH_RC after the registration's Quit"
grep -q 'Player: ' "$data/NetZX.log" || zxh_fail "no player line after the registration's Quit"
echo "PASS: the game program's start, menu, registration and controls"
