#!/usr/bin/env bash
# End to end: on a bare X server (no Wine virtual desktop) the 320x200x8 mode
# cannot be set. The display must fail cleanly: its log line names the failed
# step, the program reports it and exits with 1, and nothing crashes.
set -uo pipefail
ZX_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
ZX_WIN=${ZX_WIN:?the Windows build tree}
EXE=${1:?ddcheck.exe}
. "$ZX_ROOT/scripts/harness.sh"

zxh_test_setup "$EXE"
work=$ZXH_WORK

ZXH_DESKTOP=none zxh_start "$work" ddcheck.exe 5 || zxh_fail "could not start"
zxh_wait_exit 60 || zxh_fail "the program did not end"
[ "$ZXH_RC" = 1 ] || zxh_fail "exit code $ZXH_RC, expected 1"
grep -Eq '^Bad (DirectDrawCreate|SetCooperativeLevel|SetDisplayMode|CreateSurface|GetAttachedSurface) .+' \
  "$work/zintrix.log" || zxh_fail "no failed-step line in the log"
grep -q 'ddcheck: the display could not start' "$work/zintrix.log" || zxh_fail "the failure was not reported"
sed 's/^/  log: /' "$work/zintrix.log"
echo "PASS: display fails cleanly on a bare X server"
