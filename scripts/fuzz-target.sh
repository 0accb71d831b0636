#!/usr/bin/env bash
# Runs one fuzz target under libFuzzer for a bounded time: its seeds (written
# by its seed program) and the inputs that once made it crash (the tree's
# regressions folder) are replayed first, then libFuzzer mutates them for
# ZX_FUZZ_SECONDS seconds (default 20). An input that crashes is copied into
# the regressions folder, to be committed, so that every later run replays
# it. Writes a one-line summary with the number of executions to
# WORK/summary.txt. Called by ctest in the fuzz tree (see cmake/ZxFuzz.cmake).
#
#   fuzz-target.sh NAME FUZZER SEED-PROGRAM REGRESSIONS-FOLDER WORK-FOLDER
set -uo pipefail
[ $# -eq 5 ] || { echo "usage: fuzz-target.sh NAME FUZZER SEED-PROGRAM REGRESSIONS WORK" >&2; exit 2; }
name=$1 fuzzer=$2 seeds=$3 regressions=$4 work=$5
seconds=${ZX_FUZZ_SECONDS:-20}
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "fuzz $name: ZX_FUZZ_SECONDS must be a positive number of seconds" >&2; exit 2; }

rm -rf "$work"
mkdir -p "$work/corpus" "$work/crashes"
"$seeds" "$work/corpus" || { echo "fuzz $name: writing the seeds failed" >&2; exit 1; }
folders=("$work/corpus")
[ -d "$regressions" ] && folders+=("$regressions")

# New inputs go to the first folder (the work corpus), never into the tree.
# -timeout bounds one input, the outer timeout the whole run.
timeout -k 10 $((seconds + 120)) "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/crashes/" "${folders[@]}" >"$work/log" 2>&1
rc=$?

runs=$(sed -nE 's/^stat::number_of_executed_units: ([0-9]+).*/\1/p' "$work/log" | tail -n 1)
corpus=$(ls "$work/corpus" | wc -l)
found=$(ls "$work/crashes" | wc -l)
summary="fuzz $name: ${runs:-?} executions in $seconds s, corpus $corpus inputs, $found crashing"
echo "$summary" >"$work/summary.txt"
echo "$summary"
if [ "$rc" -ne 0 ] || [ "$found" -ne 0 ]; then
  tail -n 60 "$work/log"
  if [ "$found" -ne 0 ]; then
    mkdir -p "$regressions"
    cp "$work/crashes/"* "$regressions/"
    echo "fuzz $name: the crashing inputs were kept in $regressions (commit them):"
    ls "$work/crashes"
  fi
  [ "$rc" -eq 124 ] && echo "fuzz $name: the run did not end within $((seconds + 120)) s"
  echo "fuzz $name: FAILED (libFuzzer exit $rc); its whole log is $work/log"
  exit 1
fi
