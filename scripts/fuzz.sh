#!/usr/bin/env bash
# Builds the fuzz tree (clang, libFuzzer) and runs every fuzz target, or
# those whose names match PATTERN, for SECONDS each (default 300), several at
# once (ZX_JOBS). Inputs that crash are kept in the target's regressions
# folder in the tree; commit them. The test command runs the same for 20 s.
#
#   bash scripts/fuzz.sh [SECONDS] [PATTERN]
set -euo pipefail
. "$(dirname "$0")/common.sh"
export ZX_FUZZ_SECONDS=${1:-300}
pattern=${2:-.}
[[ $ZX_FUZZ_SECONDS =~ ^[1-9][0-9]*$ ]] || zx_die "usage: fuzz.sh [SECONDS] [PATTERN]"
zx_build_fuzz
zx_step "run the fuzz targets for $ZX_FUZZ_SECONDS s each"
rc=0
ctest --test-dir "$ZX_FUZZ" -L libfuzzer -R "libfuzzer_.*($pattern)" --output-on-failure -j "$ZX_JOBS" || rc=$?
zx_step_end
cat "$ZX_FUZZ"/tests/*/libfuzzer_*/summary.txt 2>/dev/null || true
exit $rc
