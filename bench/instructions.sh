#!/usr/bin/env bash
# Instructions per standard-scene frame, per fill-scene frame and per
# perspective-textured fill draw, counted by callgrind: unlike the timed
# figures these repeat exactly on a shared or loaded machine, so they judge
# each change of the hot paths. Usage: bench/instructions.sh [zxbench_render_fast]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(realpath "${1:-$root/build/host/bench/zxbench_render_fast}")
command -v valgrind >/dev/null || { echo "instructions: valgrind is not installed" >&2; exit 1; }
[ -x "$bin" ] || { echo "instructions: no $bin (build the host tree first)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# Inclusive instructions of FUNCTION in a run of FRAMES frames of SCENE.
count() {   # scene function frames
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" --toggle-collect="$2" \
    "$bin" "$3" --only "$1" >/dev/null 2>"$work/cg.log" || { cat "$work/cg.log" >&2; exit 1; }
  sed -n 's/^summary: *//p' "$work/cg.out"
}
# Two runs that differ by 20 frames: the difference is 20 frames' work alone,
# without the set-up.
per() {   # scene function calls-per-frame
  local a b
  a=$(count "$1" "$2" 10) && [ -n "$a" ] || exit 1
  b=$(count "$1" "$2" 30) && [ -n "$b" ] || exit 1
  echo $(( (b - a) / (20 * $3) ))
}
echo "standard scene: $(per standard 'SceneRender*' 1) instructions/frame"
echo "fill scene: $(per fill 'SceneRender*' 1) instructions/frame (whole frame)"
# VIEW_draw runs once inside each rendered frame and once in each draw alone.
echo "perspective-textured fill: $(per fill 'VIEW_draw*' 2) instructions/draw (64000 pixels)"
