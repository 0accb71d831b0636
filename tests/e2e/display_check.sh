#!/usr/bin/env bash
# End to end: the display check program switches to 320x200x8 inside a Wine
# virtual desktop, shows its colour bands, and the screenshot must show them:
# the picture fills the 320x200 mode, is not blank, and holds only the
# program's palette colours.
set -uo pipefail
ZX_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
ZX_WIN=${ZX_WIN:?the Windows build tree}
EXE=${1:?ddcheck.exe}
. "$ZX_ROOT/scripts/harness.sh"

zxh_test_setup "$EXE"
work=$ZXH_WORK

zxh_show_and_shoot ddcheck.exe 1200 'display running' display 60
grep -q 'ddcheck: second palette 1' "$work/zintrix.log" || zxh_fail "a second DDSetPalette did not keep the palette"
pitch=$(tr -d '\r' <"$work/zintrix.log" | sed -n 's/^ddcheck: pitch \([0-9]*\)$/\1/p')
[ -n "$pitch" ] && [ "$pitch" -ge 320 ] || zxh_fail "the lock gave a row pitch of '$pitch'"

# The 320x200 picture: find the bounding box of non-black pixels and the
# colours inside it.
read -r w h < <(convert "$work/shot.png" -fuzz 0 -trim -format '%w %h' info:)
echo "picture: ${w}x${h}"
[ "$w" -ge 320 ] && [ "$h" -ge 200 ] || zxh_fail "the picture is ${w}x${h}, not the whole 320x200 mode"
colours=$(convert "$work/shot.png" -fuzz 0 -trim +repage -crop 320x200+0+0 +repage -unique-colors txt:- | grep -c '#')
echo "distinct colours: $colours"
[ "$colours" -ge 12 ] || zxh_fail "the picture holds only $colours colours"
# Every colour must be one of the sixteen band colours (5-bit components
# shifted left by 3, as the display builds its palette).
expected=$(for b in $(seq 0 15); do
  r=$(( (b & 1) ? 31 : b )); g=$(( (b & 2) ? 31 : 2 * b )); bl=$(( (b & 4) ? 31 : 31 - 2 * b ))
  printf '#%02X%02X%02X\n' $((r << 3)) $((g << 3)) $((bl << 3))
done | sort -u)
got=$(convert "$work/shot.png" -fuzz 0 -trim +repage -crop 320x200+0+0 +repage -unique-colors txt:- \
      | grep -o '#[0-9A-F]\{6\}' | sort -u)
stray=$(comm -13 <(echo "$expected") <(echo "$got"))
[ -z "$stray" ] || zxh_fail "colours outside the palette: $(echo $stray)"
echo "PASS: display check"
