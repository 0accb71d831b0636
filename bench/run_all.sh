#!/usr/bin/env bash
# Every figure of the render benchmark in one go: the host build
# (zxbench_render_fast, with the peer when bench/install_peer.sh installed
# it), the Windows build under Wine (given the peer's rates the host run
# measured: a Windows program cannot start the Linux peer), and the frame on
# the full-screen display under Wine (bench/frame_bench.sh).
# Usage: bench/run_all.sh [FRAMES] (default 2000); build both trees first.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
frames=${1:-2000}
host=$root/build/host/bench/zxbench_render_fast
win=$root/build/win/bench/zxbench_render.exe
for f in "$host" "$win" "$root/build/win/bench/zxbench_frame.exe"; do
  [ -f "$f" ] || { echo "run_all: no $f (build both trees first)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
echo "== host build (no sanitizers), load average $(cut -d' ' -f1-3 /proc/loadavg)"
"$host" "$frames" | tee host.txt || exit 1
idle=$(sed -n 's/^idle: peer .*: \([0-9.]*\) frames\/s .*/\1/p' host.txt)
loaded=$(sed -n 's/^loaded .*: peer .*: \([0-9.]*\) frames\/s .*/\1/p' host.txt)
peer=()
[ -n "$idle" ] && peer=(--peer "$idle,${loaded:-$idle}")
echo "== Windows build under Wine, load average $(cut -d' ' -f1-3 /proc/loadavg)"
export WINEPREFIX=$root/build/win/wineprefix WINEARCH=win32 WINEDEBUG=-all
if [ -n "${DISPLAY:-}" ]; then
  wine "$win" "$frames" "${peer[@]}" || exit 1
else
  xvfb-run -a wine "$win" "$frames" "${peer[@]}" || exit 1
fi
echo "== frame on the display under Wine, load average $(cut -d' ' -f1-3 /proc/loadavg)"
bash "$root/bench/frame_bench.sh" "$root/build/win/bench/zxbench_frame.exe" 600
