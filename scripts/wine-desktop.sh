# zx_wine_desktop SIZE|none: makes every program of the current Wine prefix
# ($WINEPREFIX) run inside the Wine virtual desktop "zx" of that size (the
# only place where the 320x200x8 mode can be set under X), or, with "none",
# on the bare X server. It is set in the prefix's registry rather than with
# "wine explorer /desktop=zx,SIZE program" because explorer neither waits
# reliably for the program nor hands back its exit code.
zx_wine_desktop() {
  if [ "$1" = none ]; then
    wine reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f >/dev/null 2>&1
  else
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d zx /f >/dev/null 2>&1 &&
      wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v zx /d "$1" /f >/dev/null 2>&1
  fi
}
