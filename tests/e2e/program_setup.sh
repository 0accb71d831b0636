#!/usr/bin/env bash
# End to end: the game set-up, rules and skate information dialogs of the
# real program, with real keys and clicks, checked through the probe, a
# screenshot and the debug log (mask 1100 set in the controls dialog).
set -uo pipefail
ZX_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
ZX_WIN=${ZX_WIN:?the Windows build tree}
. "$ZX_ROOT/scripts/harness.sh"
. "$ZX_ROOT/tests/e2e/program_lib.sh"
zxp_setup "${1:?WinZintrix.exe}" "${2:?zxprobe.exe}" "${3:?zxdata.exe}"
data=$ZXP_DATA
log=$data/zintrix.log
setup="Game Setup"
rules="Rules"
skate="Skate Information"
players=(1005 1008 1011 1015 1018 1021)

zxp_start
zxp_wait_dialog "Player Registration" 40 || zxh_fail "no registration"
zxh_key Return
zxp_gone "Player Registration" 10 || zxh_fail "the registration stayed"
local_name=$(tr -d '\r' <"$data/NetZX.log" | sed -n 's/^Player: //p' | head -n1)
[ -n "$local_name" ] || zxh_fail "no registered player"
zxh_key alt+c
zxp_wait_dialog "Controls Setup" 10 || zxh_fail "no controls dialog"
zxh_key alt+m Tab
xdotool type --delay 80 1100
zxh_key Return
zxh_wait_log "$log" 'Debug Level Set To 1100' 10 || zxh_fail "the debug level was not set"

# 1. Alt+S: the "Ice" stadium, the local player in home row 1, the
# computer entries in list order in the other rows.
zxh_key alt+s
zxp_wait_dialog "$setup" 15 || zxh_fail "Alt+S opened no game set-up"
zxh_wait_log "$log" 'WM_INITDIALOG Done' 10 || zxh_fail "no end of the set-up's start in the log"
sleep 1
case "$(zxp_selected "$setup" 1106)" in Ice*) ;; *) zxh_fail "the stadium is '$(zxp_selected "$setup" 1106)'" ;; esac
[ "$(zxp_selected "$setup" 1005)" = "$local_name" ] || zxh_fail "home row 1 holds '$(zxp_selected "$setup" 1005)'"
mapfile -t computers < <(zxp_items "$setup" 1005 | grep -vxF "$local_name")
i=0
for id in 1008 1011 1015 1018 1021; do
  [ "$(zxp_selected "$setup" $id)" = "${computers[$i]}" ] ||
    zxh_fail "list $id holds '$(zxp_selected "$setup" $id)', not '${computers[$i]}'"
  i=$((i + 1))
done
# Lines logged at a level carry its prefix.
tr -d '\r' <"$log" | grep -q "Message:  Player $local_name type 1$" || zxh_fail "no 'Player $local_name type 1' line"
tr -d '\r' <"$log" | grep -q "Message:  Player ${computers[0]} type 3$" || zxh_fail "no 'Player ${computers[0]} type 3' line"
[ "$(zxp_field "$setup" 1008 en)" = 0 ] || zxh_fail "row 2 is enabled in a one-on-one game"

# 2. The icons beside the entries: the local player's figure in home row 1,
# drawn over the list's own colour as its mask lets through.
shot=$ZXH_WORK/setup.png
zxp_shot "$shot"
cp "$shot" "${ZX_SHOT_DIR:-$ZX_WIN}/e2e_program_setup.png" 2>/dev/null
IFS=, read -r l t r b <<<"$(zxp_field "$setup" 1005 rect)"
convert "$shot" -crop "$((r - l))x$((b - t))+$l+$t" +repage "$ZXH_WORK/row1.png"
cp "$ZXH_WORK/row1.png" "${ZX_SHOT_DIR:-$ZX_WIN}/e2e_program_setup_row1.png" 2>/dev/null
convert "$ZX_WIN/resources/bitmaps/human_icon.bmp" -fill white -opaque black "$ZXH_WORK/icon.png"
found=$(compare -metric AE -subimage-search "$ZXH_WORK/row1.png" "$ZXH_WORK/icon.png" null: 2>&1 | awk '{ print $1 }')
[ "$found" = 0 ] || zxh_fail "the player icon is not beside home row 1's entry ($found pixels differ)"

# 3. "Two-on-two" enables row 2; home row 2 choosing away row 1's player is
# refused and the previous choice comes back; the same in row 3, which is
# out of use, is accepted.
zxp_click "$setup" 1002 || zxh_fail "no Two-on-two button"
zxp_wait_field "$setup" 1008 en 1 5 || zxh_fail "Two-on-two did not enable row 2"
[ "$(zxp_field "$setup" 1011 en)" = 0 ] || zxh_fail "row 3 is enabled in a two-on-two game"
away1=$(zxp_selected "$setup" 1015)
before=$(zxp_field "$setup" 1008 sel)
zxp_click "$setup" 1008  # opens its list
sleep 0.5
zxp_click "$setup" 1008  # and closes it, the focus kept
sleep 0.5
xdotool type --delay 100 "$(echo "${away1:0:1}" | tr '[:upper:]' '[:lower:]')"
sleep 1
[ "$(zxp_selected "$setup" 1015)" = "$away1" ] || zxh_fail "away row 1 changed"
[ "$(zxp_field "$setup" 1008 sel)" = "$before" ] || zxh_fail "home row 2 kept the clashing '$(zxp_selected "$setup" 1008)'"
away_index=$(zxp_field "$setup" 1015 sel)
zxp_probe select "$setup" 1011 "$away_index" || zxh_fail "the probe could not choose in row 3"
sleep 1
[ "$(zxp_selected "$setup" 1011)" = "$away1" ] || zxh_fail "row 3 refused '$away1' while out of use"

# 4. Rules: the run's first rules, the standard preset kept, a refused
# number, labels following the clock.
rules_words() {
  local w=() id
  for id in 1401 1402 1403 1404 1405 1406 1407; do w+=("$(zxp_field "$rules" $id chk)"); done
  if [ "$(zxp_field "$rules" 1408 chk)" = 1 ]; then w+=(1); elif [ "$(zxp_field "$rules" 1409 chk)" = 1 ]; then w+=(2); else w+=(3); fi
  w+=("$(zxp_field "$rules" 1411 text)" "$(zxp_field "$rules" 1412 text)" "$(zxp_field "$rules" 1413 text)")
  echo "${w[*]}"
}
zxh_key alt+r
zxp_wait_dialog "$rules" 10 || zxh_fail "&Rules opened no rules dialog"
[ "$(rules_words)" = "0 0 1 1 0 1 1 1 3 3 15" ] || zxh_fail "the first rules are $(rules_words)"
zxh_key alt+s
sleep 0.5
zxh_key Return
zxp_gone "$rules" 10 || zxh_fail "OK did not end the rules dialog"
zxh_key alt+r
zxp_wait_dialog "$rules" 10 || zxh_fail "the rules dialog did not open again"
[ "$(rules_words)" = "1 0 1 1 0 0 0 2 5 5 15" ] || zxh_fail "the standard rules were not kept: $(rules_words)"
[ "$(zxp_field "$rules" 1417 text)" = "&Half Length (min)" ] || zxh_fail "label 1417 is '$(zxp_field "$rules" 1417 text)'"
zxh_key alt+u
sleep 0.5
[ "$(zxp_field "$rules" 1417 text)" = "&Game Length (min)" ] || zxh_fail "the unsegmented clock's label is missing"
zxh_key alt+i
sleep 0.5
[ "$(zxp_field "$rules" 1418 text)" = "S&peed Segment Length (min)" ] || zxh_fail "the tri-segmented clock's label is missing"
zxp_click "$rules" 1411
zxh_key End shift+Home
xdotool type --delay 80 12a
zxh_key Return
zxh_wait_log "$ZXH_DIR/boxes.txt" '^ERROR$' 10 || zxh_fail "12a gave no ERROR box"
sleep 1
zxp_gone ERROR 10 || zxh_fail "the ERROR box stayed"
zxp_wait_dialog "$rules" 5 || zxh_fail "the rules dialog closed on 12a"
zxp_escape "$rules" || zxh_fail "Cancel did not end the rules dialog"

# 5. Skate information: the current skate list's skate, then Next and
# Previous wrap through the four skates.
skates=$(ls "$data/Skates" | wc -l)
zxh_key alt+k
zxp_wait_dialog "$skate" 10 || zxh_fail "S&kate Info opened nothing"
first=$(zxp_field "$skate" 1301 text)
[ "$first" = "$(zxp_selected "$setup" 1006)" ] || zxh_fail "the skate shown is '$first', not home row 1's"
[ -n "$(zxp_field "$skate" 1303 text | grep ' mph$')" ] || zxh_fail "no speed text"
seen=("$first")
for _ in $(seq "$skates"); do
  zxh_key alt+n
  sleep 0.7
  seen+=("$(zxp_field "$skate" 1301 text)")
done
[ "${seen[$skates]}" = "$first" ] || zxh_fail "Next did not wrap round: ${seen[*]}"
[ "$(printf '%s\n' "${seen[@]:0:$skates}" | sort -u | wc -l)" = "$skates" ] || zxh_fail "Next did not show every skate: ${seen[*]}"
zxh_key alt+p
sleep 0.7
[ "$(zxp_field "$skate" 1301 text)" = "${seen[$((skates - 1))]}" ] || zxh_fail "Previous did not wrap back"
zxh_key alt+r
zxh_wait_log "$ZXH_DIR/boxes.txt" '^In construction\.\.\.$' 10 || zxh_fail "C&reate Skate gave no box"
zxp_gone "In construction..." 10 || zxh_fail "the In construction box stayed"
zxp_escape "$skate" || zxh_fail "Cancel did not end the skate dialog"

# 6. "&Cancel" ends the set-up, Quit the program with 0; no other box.
zxh_key alt+c
zxp_gone "$setup" 10 || zxh_fail "Cancel did not end the game set-up"
zxh_key alt+q
zxh_wait_exit 20 || zxh_fail "Quit did not end the program"
[ "$ZXH_RC" = 0 ] || zxh_fail "exit code $ZXH_RC"
[ "$(sort -u "$ZXH_DIR/boxes.txt" | tr '\n' ' ')" = "ERROR In construction... " ] ||
  zxh_fail "unexpected boxes: $(tr '\n' ' ' <"$ZXH_DIR/boxes.txt")"
echo "PASS: the game set-up, rules and skate information dialogs"
