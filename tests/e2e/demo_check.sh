#!/usr/bin/env bash
# End to end: the display demo shows the standard scene on the 320x200x8
# display. The screenshot must show a picture that fills the 320x200 mode,
# is not blank, and holds only colours of the game palette it loaded.
set -uo pipefail
ZX_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
ZX_WIN=${ZX_WIN:?the Windows build tree}
EXE=${1:?zxdemo.exe}
. "$ZX_ROOT/scripts/harness.sh"

zxh_test_setup "$EXE"
work=$ZXH_WORK
zxh_show_and_shoot zxdemo.exe 900 'first frame shown' demo 120

pic="$work/pic.png"
convert "$work/shot.png" -crop 320x200+0+0 +repage "$pic"
# Nothing is drawn outside the 320x200 mode.
outside=$(convert "$work/shot.png" -fill black -draw 'rectangle 0,0 319,199' -format '%[fx:maxima.intensity]' info:)
[ "$outside" = 0 ] || zxh_fail "pixels outside the 320x200 picture"
# The picture fills the mode: every quarter of it holds several colours.
for q in 160x100+0+0 160x100+160+0 160x100+0+100 160x100+160+100; do
  n=$(convert "$pic" -crop "$q" +repage -unique-colors txt:- | grep -c '#')
  [ "$n" -ge 3 ] || zxh_fail "the quarter $q of the picture holds only $n colours"
done
total=$(convert "$pic" -unique-colors txt:- | grep -c '#')
echo "distinct colours: $total"
[ "$total" -ge 6 ] || zxh_fail "the picture holds only $total colours"
lit=$(convert "$pic" -fill white +opaque black -format '%[fx:mean.r]' info:)
echo "share of drawn pixels: $lit"
awk -v f="$lit" 'BEGIN { exit !(f >= 0.3) }' || zxh_fail "only $lit of the picture is drawn"
# Every colour must be one of the palette's (5-bit components shifted left by
# three, as the display builds its hardware palette from the RGB555 table).
ppl="$work/zxdemo.data/crater.ppl"
[ -f "$ppl" ] || zxh_fail "no palette file at $ppl"
palette=$(od -An -v -tu2 -j 32768 -N 512 "$ppl" | tr -s ' ' '\n' | grep -v '^$' | while read -r c; do
  printf '#%02X%02X%02X\n' $(( ((c >> 10) & 31) << 3 )) $(( ((c >> 5) & 31) << 3 )) $(( (c & 31) << 3 ))
done | sort -u)
got=$(convert "$pic" -unique-colors txt:- | grep -o '#[0-9A-F]\{6\}' | sort -u)
stray=$(comm -13 <(echo "$palette") <(echo "$got"))
[ -z "$stray" ] || zxh_fail "colours outside the game palette: $(echo $stray | head -c 300)"
echo "PASS: display demo"
