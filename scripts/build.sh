#!/usr/bin/env bash
# Installs what is missing, then configures and builds the host tree
# (build/host, native 32-bit with sanitizers), the Windows tree (build/win,
# cross compiled, tests run under Wine) and the fuzz tree (build/fuzz, clang
# and libFuzzer). "host", "win" or "fuzz" builds only that one.
set -euo pipefail
. "$(dirname "$0")/common.sh"
what=${1:-all}
case $what in host|win|fuzz|all) ;; *) zx_die "usage: build.sh [host|win|fuzz|all]" ;; esac
zx_setup
case $what in
  host) zx_build_host ;;
  win) zx_build_win ;;
  fuzz) zx_build_fuzz ;;
  all) zx_build_host; zx_build_win; zx_build_fuzz ;;
esac
zx_step_end
