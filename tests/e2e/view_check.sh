#!/usr/bin/env bash
# End to end: zxview shows the match in the Wine virtual desktop. For every
# shot it logs (the fly-in, the four layouts, the outside view, the warning
# light and a goal) a screenshot is taken while the shot is held: the
# picture must fill the 320x200 mode in the game palette's colours only, the
# cockpit frame must stand where the layout has one, and the checksums must
# equal those of the host's run of the same data when the host tree is
# there. The run must end cleanly.
set -uo pipefail
ZX_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
ZX_WIN=${ZX_WIN:?the Windows build tree}
EXE=${1:?zxview.exe}
ZXDATA=${2:?zxdata.exe}
. "$ZX_ROOT/scripts/harness.sh"

zxh_test_setup "$EXE"
work=$ZXH_WORK
(cd "$work" && WINEPREFIX=$ZX_WIN/wineprefix WINEARCH=win32 WINEDEBUG=-all wine "$ZXDATA" data) >/dev/null 2>&1 ||
  zxh_fail "zxdata did not write the data set"
# The Wine server that ran zxdata has no display; a program started while it
# lives would find no window driver. Let it end first.
WINEPREFIX=$ZX_WIN/wineprefix timeout 30 wineserver -w 2>/dev/null
zxh_start "$work" zxview.exe data ice.fld Racer.skt || zxh_fail "could not start"
log="$work/zintrix.log"
ppl="$work/data/material/crater.ppl"
palette=$(od -An -v -tu2 -j 32768 -N 512 "$ppl" | tr -s ' ' '\n' | grep -v '^$' | while read -r c; do
  printf '#%02X%02X%02X\n' $(( ((c >> 10) & 31) << 3 )) $(( ((c >> 5) & 31) << 3 )) $(( (c & 31) << 3 ))
done | sort -u)
shots="flyin full_hud reduced_hud reduced_plain full_plain outside light goal"
for shot in $shots; do
  zxh_wait_log "$log" "zxview: shot $shot " 60 || { sed "s/^/  wine: /" "$ZXH_DIR/wine.out" | tail -20; ls -la "$work"; zxh_fail "no shot $shot in the log"; }
  sleep 1
  zxh_screenshot "$work/$shot.png" || zxh_fail "no screenshot of $shot"
  cp "$work/$shot.png" "${ZX_SHOT_DIR:-$ZX_WIN}/e2e_view_$shot.png" 2>/dev/null
  pic="$work/$shot.pic.png"
  convert "$work/$shot.png" -crop 320x200+0+0 +repage "$pic"
  got=$(convert "$pic" -unique-colors txt:- | grep -o '#[0-9A-F]\{6\}' | sort -u)
  stray=$(comm -13 <(echo "$palette") <(echo "$got"))
  [ -z "$stray" ] || zxh_fail "$shot: colours outside the game palette: $(echo $stray | head -c 200)"
  total=$(echo "$got" | grep -c '#')
  [ "$total" -ge 8 ] || zxh_fail "$shot: only $total colours"
  foot=$(convert "$pic" -crop 1x1+160+198 +repage -format '%[hex:p{0,0}]' info:)
  case $shot in
    full_hud|light|goal|reduced_hud) frame=1 ;;
    *) frame=0 ;;
  esac
  # The pixel under the dashboard is the frame's dark grey exactly where a
  # cockpit frame is due, and the ground elsewhere.
  if [ $frame = 1 ]; then
    [ "${foot:0:6}" = 404040 ] || zxh_fail "$shot: no cockpit frame at the foot of the screen (#$foot)"
  else
    [ "${foot:0:6}" != 404040 ] || zxh_fail "$shot: a cockpit frame where none is due"
  fi
done
zxh_wait_exit 120 || zxh_fail "zxview did not end"
[ "$ZXH_RC" = 0 ] || zxh_fail "zxview exited with $ZXH_RC"
grep -q "zxview: done" "$log" || zxh_fail "no clean end in the log"
[ ! -s "$ZXH_DIR/boxes.txt" ] || zxh_fail "message boxes appeared: $(cat "$ZXH_DIR/boxes.txt")"
# The host's run of the same data draws the same pictures.
host="$ZX_ROOT/build/host/tools"
if [ -x "$host/view/zxview" ] && [ -x "$host/zxdata" ]; then
  mkdir -p "$work/host" && (cd "$work/host" && "$host/zxdata" data && "$host/view/zxview" data ice.fld Racer.skt) \
    >/dev/null 2>&1 || zxh_fail "the host run failed"
  diff <(grep -o 'zxview: shot .*' "$log" | tr -d '\r') <(grep -o 'zxview: shot .*' "$work/host/zintrix.log") ||
    zxh_fail "checksums differ from the host's"
  echo "checksums equal the host run's"
else
  echo "no host tree: checksums not compared"
fi
echo "PASS: zxview"
