#!/usr/bin/env bash
# Installs what is missing, builds the three trees and runs every test: the
# host tree's natively under the sanitizers, the Windows tree's under Wine in
# a virtual X server, and the fuzz targets under libFuzzer for
# ZX_FUZZ_SECONDS each (default 20). Prints the time of each phase and ends
# with "tests: N passed, N failed"; exits non-zero when anything fails.
set -uo pipefail
. "$(dirname "$0")/common.sh"
set -e
zx_setup
zx_machine
zx_build_host
zx_build_win
zx_build_fuzz
zx_wineprefix
set +e

status=0
summary=()
passed=0
failed=0
run_ctest() {   # name dir [ctest args...] [-- wrapper...]
  local name=$1 dir=$2; shift 2
  local args=() wrapper=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do args+=("$1"); shift; done
  [ $# -gt 0 ] && { shift; wrapper=("$@"); }
  zx_step "run the $name tests"
  "${wrapper[@]}" ctest --test-dir "$dir" --output-on-failure -j "$ZX_JOBS" "${args[@]}" 2>&1 | tee "$dir/ctest.log"
  local rc=${PIPESTATUS[0]}
  [ "$rc" -eq 0 ] || status=1
  local line f t
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$dir/ctest.log" | tail -n 1)
  if [ -z "$line" ]; then
    summary+=("$name: no ctest summary (ctest exit $rc)")
    status=1
    return
  fi
  summary+=("$name: $line")
  f=$(sed -nE 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/p' <<<"$line")
  t=$(sed -nE 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/p' <<<"$line")
  passed=$((passed + t - f))
  failed=$((failed + f))
}
run_ctest host "$ZX_HOST"
run_ctest Windows "$ZX_WIN" -- xvfb-run -a -s "-screen 0 1024x768x24"
wineserver -k 2>/dev/null || true
run_ctest fuzz "$ZX_FUZZ" -L libfuzzer
zx_step_end

echo "== summary"
printf '%s\n' "${summary[@]}"
cat "$ZX_FUZZ"/tests/*/libfuzzer_*/summary.txt 2>/dev/null
echo "tests: $passed passed, $failed failed"
exit $status
