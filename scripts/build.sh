#!/usr/bin/env bash
# Installs what is missing, then configures and builds the host tree
# (build/host, native 32-bit with sanitizers) and the Windows tree (build/win,
# cross compiled, tests run under Wine). "host" or "win" builds only that one.
set -euo pipefail
. "$(dirname "$0")/common.sh"
what=${1:-all}
zx_setup
case $what in
  host) zx_build_host ;;
  win) zx_build_win ;;
  all) zx_build_host; zx_build_win ;;
  *) zx_die "usage: build.sh [host|win|all]" ;;
esac
