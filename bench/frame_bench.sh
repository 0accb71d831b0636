#!/usr/bin/env bash
# Runs the frame benchmark (zxbench_frame.exe of the Windows build) under
# Wine in the project's prefix, inside a Wine virtual desktop on a virtual X
# server of its own (the only place where 320x200x8 can be set), and prints
# its figures. Usage: bench/frame_bench.sh [zxbench_frame.exe [FRAMES]]
# (ZX_WIN: the Windows build tree, default build/win).
set -uo pipefail
ZX_ROOT=$(cd "$(dirname "$0")/.." && pwd)
export ZX_WIN=${ZX_WIN:-$ZX_ROOT/build/win}
EXE=${1:-$ZX_WIN/bench/zxbench_frame.exe}
FRAMES=${2:-600}
[ -f "$EXE" ] || { echo "frame_bench: no $EXE (build the Windows tree first)" >&2; exit 1; }
. "$ZX_ROOT/scripts/harness.sh"
zxh_test_setup "$EXE"
zxh_start "$ZXH_WORK" zxbench_frame.exe "$FRAMES" || zxh_fail "could not start"
zxh_wait_exit 280 || zxh_fail "zxbench_frame did not end"
[ -s "$ZXH_WORK/zxbench_frame.txt" ] && cat "$ZXH_WORK/zxbench_frame.txt"
[ "$ZXH_RC" = 0 ] || { sed 's/^/  out: /' "$ZXH_DIR/wine.out"; zxh_fail "zxbench_frame exited with $ZXH_RC"; }
[ ! -s "$ZXH_DIR/boxes.txt" ] || zxh_fail "message boxes appeared: $(cat "$ZXH_DIR/boxes.txt")"
grep -q "ratio game frame / bare loop" "$ZXH_WORK/zxbench_frame.txt" || zxh_fail "no ratio printed"
grep -q "ratio game frame with heads-up display / bare loop" "$ZXH_WORK/zxbench_frame.txt" ||
  zxh_fail "no ratio of the game frame with the heads-up display printed"
