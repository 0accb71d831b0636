#!/usr/bin/env bash
# End to end: on a bare X server (no Wine virtual desktop) the 320x200x8 mode
# cannot be set. The display must fail cleanly: its log line names the failed
# step, the program reports it and exits with 1, and nothing crashes.
set -uo pipefail
ZX_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
ZX_WIN=${ZX_WIN:?the Windows build tree}
EXE=${1:?ddcheck.exe}
. "$ZX_ROOT/scripts/harness.sh"

work=$(mktemp -d)
trap 'zxh_stop; rm -rf "$work"' EXIT
cp "$EXE" "$work/"
fail() { echo "FAIL: $*"; [ -f "$work/zintrix.log" ] && sed 's/^/  log: /' "$work/zintrix.log"; exit 1; }

ZXH_DESKTOP=none zxh_start "$work" ddcheck.exe 5 || fail "could not start"
zxh_wait_exit 60 || fail "the program did not end"
[ "$ZXH_RC" = 1 ] || fail "exit code $ZXH_RC, expected 1"
grep -Eq '^Bad (DirectDrawCreate|SetCooperativeLevel|SetDisplayMode|CreateSurface|GetAttachedSurface) .+' \
  "$work/zintrix.log" || fail "no failed-step line in the log"
grep -q 'ddcheck: the display could not start' "$work/zintrix.log" || fail "the failure was not reported"
sed 's/^/  log: /' "$work/zintrix.log"
echo "PASS: display fails cleanly on a bare X server"
