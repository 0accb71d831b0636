#!/usr/bin/env bash
# End to end: a message box never hangs a run. The program shows an "ERROR"
# box and ends only once it is answered; the harness must answer it and
# record its title.
set -uo pipefail
ZX_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
ZX_WIN=${ZX_WIN:?the Windows build tree}
EXE=${1:?ddcheck.exe}
. "$ZX_ROOT/scripts/harness.sh"

zxh_test_setup "$EXE"
zxh_start "$ZXH_WORK" ddcheck.exe box || zxh_fail "could not start"
zxh_wait_exit 60 || zxh_fail "the box was not answered"
[ "$ZXH_RC" = 3 ] || zxh_fail "exit code $ZXH_RC, expected 3"
grep -qx 'ERROR' "$ZXH_DIR/boxes.txt" 2>/dev/null || zxh_fail "the box's title was not recorded"
echo "PASS: the harness answers message boxes"
