#!/usr/bin/env bash
# Installs what is missing, builds what the game needs (not the tests),
# generates the game's data set into build/data and starts the game there
# under Wine, in the Wine virtual desktop "zx" (the only place where the
# 320x200x8 mode can be set under X). Uses $DISPLAY when set; without one
# the game runs in a virtual X server, with its output in build/run/.
set -euo pipefail
. "$(dirname "$0")/common.sh"

# What the game needs, per tree: add a target here when the game needs it.
PLAY_HOST_TARGETS=(zxdata)
PLAY_WIN_TARGETS=(WinZintrix)
# The program to start (its path in the Windows tree).
PLAY_PROGRAMS=(WinZintrix.exe)

zx_setup
zx_machine
zx_build_host "${PLAY_HOST_TARGETS[@]}"
zx_build_win "${PLAY_WIN_TARGETS[@]}"
zx_wineprefix

ZX_DATA=$ZX_BUILD/data
zx_step "generate the data set in $ZX_DATA"
rm -rf "$ZX_DATA"
"$ZX_HOST/tools/zxdata" "$ZX_DATA" || zx_die "the data generator failed"
echo "$(find "$ZX_DATA" -type f | wc -l) files in $ZX_DATA"

GAME=
for p in "${PLAY_PROGRAMS[@]}"; do
  if [ -f "$ZX_WIN/$p" ]; then GAME=$ZX_WIN/$p; break; fi
done
[ -n "$GAME" ] || zx_die "none of ${PLAY_PROGRAMS[*]} was built in $ZX_WIN"

. "$ZX_ROOT/scripts/wine-desktop.sh"
cd "$ZX_DATA"
# A Wine server left over from an earlier run may hold a closed display.
wineserver -k 2>/dev/null || true
if [ -n "${DISPLAY:-}" ]; then
  zx_step "play $(basename "$GAME") on $DISPLAY"
  zx_wine_desktop 640x480
  wine "$GAME"
  rc=$?
  zx_step_end
  exit $rc
fi

# No display: the harness starts a virtual X server with the Wine desktop,
# answers message boxes, and a screenshot of the screen is kept up to date
# until the program ends; a shot of the bare desktop (a handful of colours,
# as when the program has closed its display) does not replace a picture.
OUT=$ZX_BUILD/run
rm -rf "$OUT"
mkdir -p "$OUT"
. "$ZX_ROOT/scripts/harness.sh"
trap 'zxh_stop' EXIT
zx_step "play $(basename "$GAME") in a virtual X server"
echo "no DISPLAY: $(basename "$GAME") runs in a virtual X server until it ends (Ctrl+C stops it); look at its log $ZX_DATA/zintrix.log, Wine's output $OUT/wine.log and the screenshot $OUT/screen.png"
set +e
zxh_start "$ZX_DATA" "$GAME" || zx_die "the virtual X server or Wine did not start"
while kill -0 "$ZXH_PID" 2>/dev/null; do
  sleep 1
  zxh_screenshot "$OUT/screen.new.png" 2>/dev/null || continue
  colours=$(convert "$OUT/screen.new.png" -format %k info: 2>/dev/null || echo 0)
  if [ "$colours" -gt 4 ] || [ ! -f "$OUT/screen.png" ]; then
    mv "$OUT/screen.new.png" "$OUT/screen.png"
  fi
done
rm -f "$OUT/screen.new.png"
wait "$ZXH_PID"
rc=$?
cp "$ZXH_DIR/wine.out" "$OUT/wine.log" 2>/dev/null
[ -s "$ZXH_DIR/boxes.txt" ] && echo "message boxes answered: $(tr '\n' ' ' <"$ZXH_DIR/boxes.txt")"
zx_step_end
echo "$(basename "$GAME") ended with exit code $rc"
exit $rc
