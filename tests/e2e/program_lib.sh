# Helpers for the end-to-end tests of the game program WinZintrix.exe
# (source after scripts/harness.sh). They need ZX_WIN, and set:
#   ZXP_DATA   a fresh data folder with the program in it (zxp_setup)
#   ZXP_INI    the settings file in the Wine prefix's Windows folder
#
#   zxp_setup GAME.exe ZXPROBE.exe ZXDATA.exe  data folder, no settings file
#   zxp_start                 start the game in the data folder
#   zxp_probe ARGS...         zxprobe in the running Wine session (CRs cut)
#   zxp_wait_dialog TITLE S   the visible window TITLE within S seconds
#   zxp_gone TITLE S          no visible window TITLE within S seconds
#   zxp_control TITLE ID      the probe's line of control ID
#   zxp_items TITLE ID        the entries of list ID, one a line
#   zxp_shot OUT.png          screenshot (GDI windows show with import)
#   zxp_same_picture SHOT X Y BMP   the BMP is drawn at (X, Y) of SHOT

zxp_setup() {   # game.exe zxprobe.exe zxdata.exe
  ZXP_GAME=$1 ZXP_PROBE=$2
  zxh_test_setup "$1"
  ZXP_DATA=$ZXH_WORK
  export WINEPREFIX=$ZX_WIN/wineprefix WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all}
  ZXP_INI=$WINEPREFIX/drive_c/windows/winzint.ini
  rm -f "$ZXP_INI"
  "$ZX_WIN/wine-run.sh" "$3" "$(winepath -w "$ZXP_DATA" 2>/dev/null)" >"$ZXP_DATA/zxdata.out" 2>&1 ||
    zxh_fail "the data generator failed: $(tail -3 "$ZXP_DATA/zxdata.out")"
  # A Wine server started without a display would keep the game's windows
  # from being made.
  wineserver -k 2>/dev/null
  timeout 10 wineserver -w 2>/dev/null
  [ -f "$ZXP_DATA/zintword.bmp" ] || zxh_fail "no data set in $ZXP_DATA"
}

zxp_start() {
  rm -f "$ZXP_DATA/zintrix.log" "$ZXP_DATA/NetZX.log"
  zxh_start "$ZXP_DATA" WinZintrix.exe || zxh_fail "could not start WinZintrix.exe"
}

zxp_probe() { wine "$ZXP_PROBE" "$@" 2>/dev/null | tr -d '\r'; }

zxp_wait_dialog() {   # title seconds
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do
    zxp_probe show "$1" | grep -q '^client ' && return 0
    kill -0 "$ZXH_PID" 2>/dev/null || return 1
    sleep 0.3
  done
  return 1
}

zxp_gone() {   # title seconds
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do
    zxp_probe show "$1" | grep -q '^client ' || return 0
    sleep 0.3
  done
  return 1
}

zxp_control() { zxp_probe show "$1" | grep "^$2 " | head -n1; }

zxp_items() {   # title id
  zxp_probe show "$1" | awk -v id="$2" '
    $1 == id { inside = 1; next }
    inside && /^  item / { sub(/^  item [0-9]+ /, ""); print; next }
    { inside = 0 }'
}

zxp_shot() { import -window root -display "$DISPLAY" "$1"; }

# The bitmap file appears unchanged at (x, y) of the screenshot.
zxp_same_picture() {   # shot x y bmp
  local size diff
  size=$(identify -format '%wx%h' "$4")
  convert "$1" -crop "${size}+$2+$3" +repage "$ZXH_WORK/crop.png"
  diff=$(compare -metric AE -fuzz 2% "$ZXH_WORK/crop.png" "$4" null: 2>&1)
  [ "$diff" = 0 ]
}

# The client origin of the window TITLE as "x y".
zxp_origin() { zxp_probe show "$1" | awk '/^client / { print $2, $3; exit }'; }

# One field of control ID's line: chk, sel, en, vis or rect; text gives the
# rest of the line after "text=".
zxp_field() {   # title id field
  local line
  line=$(zxp_control "$1" "$2")
  if [ "$3" = text ]; then
    echo "${line#* text=}"
  else
    echo "$line" | sed -n "s/.* $3=\([^ ]*\).*/\1/p"
  fi
}

# The text of the selected entry of list ID ("" without a selection).
zxp_selected() {   # title id
  local sel
  sel=$(zxp_field "$1" "$2" sel)
  [ "${sel:--1}" -ge 0 ] || return 0
  zxp_items "$1" "$2" | sed -n "$((sel + 1))p"
}

# A real click in the middle of control ID.
zxp_click() {   # title id
  local l t r b
  IFS=, read -r l t r b <<<"$(zxp_field "$1" "$2" rect)"
  [ -n "${b:-}" ] || return 1
  xdotool mousemove $(((l + r) / 2)) $(((t + b) / 2)) click 1
}

# Waits until control ID's field reads VALUE.
zxp_wait_field() {   # title id field value seconds
  local deadline=$((SECONDS + $5))
  while [ $SECONDS -lt $deadline ]; do
    [ "$(zxp_field "$1" "$2" "$3")" = "$4" ] && return 0
    sleep 0.3
  done
  return 1
}

# Escape until the dialog TITLE has gone (a key pressed while a message box
# is going away may be lost): at most three tries of a few seconds.
zxp_escape() {   # title
  local try
  for try in 1 2 3; do
    zxh_key Escape
    zxp_gone "$1" 4 && return 0
  done
  return 1
}
