#!/usr/bin/env bash
# Installs what is missing, builds both trees, generates the game's data set
# into build/data and starts the game there under Wine, in the Wine virtual
# desktop "zx" (the only place where the 320x200x8 mode can be set under X).
# Uses $DISPLAY when set, else a virtual X server.
set -euo pipefail
. "$(dirname "$0")/common.sh"
zx_setup
zx_build_host
zx_build_win
zx_hostname_resolves
zx_wineprefix

ZX_DATA=$ZX_BUILD/data
GEN=$ZX_HOST/tools/zxdata
if [ -x "$GEN" ]; then
  zx_step "generate the data set in $ZX_DATA"
  rm -rf "$ZX_DATA"
  "$GEN" "$ZX_DATA" || zx_die "the data generator failed"
  (cd "$ZX_DATA" && find . -type f | sort)
else
  echo "the data generator is not built yet"
fi

GAME=$ZX_WIN/WinZintrix.exe
if [ ! -f "$GAME" ]; then
  # Until the game exists, show what there is: the display demo, the
  # standard scene on the 320x200 display.
  echo "WinZintrix.exe does not exist yet: starting the display demo instead"
  GAME=$ZX_WIN/tools/demo/zxdemo.exe
  [ -f "$GAME" ] || zx_die "the display demo was not built"
fi
. "$ZX_ROOT/scripts/wine-desktop.sh"
cd "$ZX_DATA"
# A Wine server left over from an earlier run may hold a closed display.
wineserver -k 2>/dev/null || true
if [ -n "${DISPLAY:-}" ]; then
  zx_wine_desktop 640x480
  exec wine "$GAME"
else
  echo "no DISPLAY: starting it in a virtual X server"
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash -c '. "$1"; zx_wine_desktop 640x480; exec wine "$2"' \
    run "$ZX_ROOT/scripts/wine-desktop.sh" "$GAME"
fi
