#!/usr/bin/env bash
# End to end: the instant replay after 1500 ticks of the autopilot match
# (zxreplay): its control dialog and window open, the menu starts on the
# sideline camera and the ball with the second and third skates disabled,
# play runs to the newest record and stops there, the step buttons move
# within the recorded range, each camera and tracking choice draws another
# picture in the game's colours, the window's picture follows its size, and
# OK puts back the newest scores, clock and positions.
set -uo pipefail
ZX_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
ZX_WIN=${ZX_WIN:?the Windows build tree}
. "$ZX_ROOT/scripts/harness.sh"
. "$ZX_ROOT/tests/e2e/program_lib.sh"
zxp_setup "${1:?zxreplay.exe}" "${2:?zxprobe.exe}" "${3:?zxdata.exe}"
POST=${4:?zxreplaypost.exe}
data=$ZXP_DATA
log=$data/zintrix.log
control="Instant Replay Control"
window="Instant Replay"
post() { wine "$POST" "$@" 2>/dev/null | tr -d '\r'; }
steps() { grep -a -c '^zxreplay: step ' "$log" | tr -d '\r'; }
last_step() { grep -a '^zxreplay: step ' "$log" | tail -n1 | tr -d '\r'; }
# Waits until the step count passes n; prints the last step.
step_after() {   # n seconds
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do
    [ "$(steps)" -gt "$1" ] && { sleep 0.3; last_step; return 0; }
    sleep 0.2
  done
  return 1
}
press() {   # id: a button of the control dialog, then the step it shows
  local n
  n=$(steps)
  zxp_probe click "$1" >/dev/null || zxh_fail "no button $1"
  step_after "$n" 10 || zxh_fail "button $1 showed no step"
}
cursor() { awk '{ print $3 }' <<<"$1"; }
shot() {   # name: the replay window's client area as a PNG of its own
  local c
  c=$(post client "$window") || zxh_fail "no replay window to shoot"
  read -r _ x y w h <<<"$c"
  zxp_shot "$ZXH_WORK/screen.png" || zxh_fail "no screenshot"
  convert "$ZXH_WORK/screen.png" -crop "${w}x${h}+${x}+${y}" +repage "$ZXH_WORK/$1.png"
  cp "$ZXH_WORK/$1.png" "${ZX_SHOT_DIR:-$ZX_WIN}/e2e_replay_$1.png" 2>/dev/null
  echo "$w $h"
}
# The game palette's colours as the replay's colour table gives them.
palette=$(od -An -v -tu2 -j 32768 -N 512 "$data/material/crater.ppl" | tr -s ' ' '\n' | grep -v '^$' |
  while read -r c; do
    printf '#%02X%02X%02X\n' $(( ((c >> 10) & 31) << 3 )) $(( ((c >> 5) & 31) << 3 )) $(( (c & 31) << 3 ))
  done | sort -u)
check_picture() {   # name: fills its area with several game colours only
  local got stray n
  got=$(convert "$ZXH_WORK/$1.png" -unique-colors txt:- | grep -o '#[0-9A-F]\{6\}' | sort -u)
  n=$(wc -l <<<"$got")
  [ "$n" -ge 4 ] || zxh_fail "the $1 picture holds only $n colours"
  stray=$(comm -13 <(echo "$palette") <(echo "$got"))
  [ -z "$stray" ] || zxh_fail "the $1 picture holds colours outside the game palette: $(echo $stray | head -c 200)"
}

# 1. The match, then the dialog and the window.
zxh_start "$data" zxreplay.exe . ice.fld Racer.skt 1500 || zxh_fail "could not start zxreplay.exe"
zxh_wait_log "$log" '^zxreplay: played 1500 ticks' 180 || zxh_fail "the match did not play"
played=$(grep -a '^zxreplay: played' "$log" | tr -d '\r')
echo "$played"
zxp_wait_dialog "$control" 30 || zxh_fail "no control dialog"
zxh_wait_window "$window" 10 || zxh_fail "no replay window"
sleep 1

# 2. The step buttons: 1500 ticks fill the ring, so the oldest record is
# entry 700 and the newest 699. The first step also logs the menu's states.
s=$(press 2108); [ "$(cursor "$s")" = 700 ] || zxh_fail "oldest shows $s"
menu() { grep -a "^zxreplay: menu $1 " "$log" | tr -d '\r'; }
for id in 2207 2208 2210 2211; do
  menu $id | grep -q 'en=0' || zxh_fail "menu item $id is not disabled with one skate a side: $(menu $id)"
done
for id in 2206 2209 2212 2213; do menu $id | grep -q 'en=1' || zxh_fail "menu item $id is disabled"; done
menu 2201 | grep -q 'chk=1' || zxh_fail "the sideline camera is not checked"
menu 2205 | grep -q 'chk=1' || zxh_fail "the ball is not tracked"
menu 2202 | grep -q 'chk=0' || zxh_fail "the red goal camera is checked too"

s=$(press 2103); [ "$(cursor "$s")" = 692 ] || zxh_fail "back 8 from the oldest shows $s (not the newest 8)"
s=$(press 2104); [ "$(cursor "$s")" = 700 ] || zxh_fail "forward 8 shows $s"
s=$(press 2107); [ "$(cursor "$s")" = 701 ] || zxh_fail "forward 1 shows $s"
s=$(press 2106); [ "$(cursor "$s")" = 700 ] || zxh_fail "back 1 shows $s"
s=$(press 2109); [ "$(cursor "$s")" = 699 ] || zxh_fail "newest shows $s"

# 3. Play from 96 records before the newest: it stops on the newest.
press 2109 >/dev/null
for i in $(seq 12); do zxp_probe click 2103 >/dev/null; done
sleep 2
n=$(steps)
zxp_probe click 2101 >/dev/null
deadline=$((SECONDS + 40))
while [ $SECONDS -lt $deadline ]; do
  [ "$(cursor "$(last_step)")" = 699 ] && break
  sleep 0.3
done
[ "$(cursor "$(last_step)")" = 699 ] || zxh_fail "play did not reach the newest record: $(last_step)"
played_steps=$(( $(steps) - n ))
sleep 1.5
m=$(steps)
sleep 1.5
[ "$(steps)" = "$m" ] || zxh_fail "play went on past the newest record"
echo "play: $played_steps steps shown to the newest"

# 4. Each camera and tracking choice draws another picture.
press 2108 >/dev/null
for i in $(seq 3); do zxp_probe click 2104 >/dev/null; done
sleep 2
size=$(shot sideline); check_picture sideline
# 320 x 200 and the one border height the window adds below it.
[ "$size" = "320 200" ] || [ "$size" = "320 201" ] || zxh_fail "the picture is $size, not 320 x 200"
for item in 2202:redgoal 2203:bluegoal 2204:overhead 2206:red1 2209:blue1; do
  post menu "$window" "${item%%:*}" || zxh_fail "no menu item ${item%%:*}"
  sleep 1.5
  shot "${item#*:}" >/dev/null
  check_picture "${item#*:}"
done
post menu "$window" 2205
post menu "$window" 2201
sleep 1
for a in sideline:redgoal redgoal:bluegoal bluegoal:overhead overhead:red1; do
  diff=$(compare -metric AE "$ZXH_WORK/${a%%:*}.png" "$ZXH_WORK/${a#*:}.png" null: 2>&1)
  [ "${diff%% *}" != 0 ] || zxh_fail "the ${a%%:*} and ${a#*:} pictures are the same"
done

# 5. Larger and smaller: the picture fills the client area.
for s in "480 300" "200 120"; do
  post size "$window" $s || zxh_fail "could not size the window"
  sleep 1.5
  size=$(shot "size${s// /x}")
  [ "$size" = "$s" ] || zxh_fail "the client area is $size, not $s"
  check_picture "size${s// /x}"
done

# 6. OK: the newest record's scores and clock come back.
zxp_probe click 1 >/dev/null || zxh_fail "no OK"
zxh_wait_log "$log" '^zxreplay: done' 20 || zxh_fail "zxreplay did not end"
zxh_wait_exit 20 || zxh_fail "zxreplay did not exit"
[ "$ZXH_RC" = 0 ] || zxh_fail "zxreplay exit code $ZXH_RC"
restored=$(grep -a '^zxreplay: restored' "$log" | tr -d '\r')
echo "$restored"
score=$(sed 's/.*score \([0-9]*:[0-9]*\), \([0-9]*\) seconds.*/\1 \2/' <<<"$played")
back=$(sed 's/.*restored \([0-9]*:[0-9]*\), \([0-9]*\) seconds.*/\1 \2/' <<<"$restored")
[ "$score" = "$back" ] || zxh_fail "restored '$back', the match had '$score'"
grep -q 'ball at its newest record 1' <<<"$restored" || zxh_fail "the ball is not at its newest record"
[ -f "$ZXH_DIR/boxes.txt" ] && zxh_fail "message boxes: $(cat "$ZXH_DIR/boxes.txt")"
echo "PASS: instant replay"
