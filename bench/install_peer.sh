#!/usr/bin/env bash
# Installs the render benchmark's peer on request: Debian's chocolate-doom
# engine and the freedoom game data, whose render-only timedemo rate
# zxbench_render prints beside its own figures. The test command never runs
# this; without the peer the benchmark prints its other yardsticks only.
set -euo pipefail
if command -v chocolate-doom >/dev/null 2>&1 || [ -x /usr/games/chocolate-doom ]; then
  if [ -f /usr/share/games/doom/freedoom1.wad ]; then
    echo "install_peer: chocolate-doom and freedoom are installed"
    exit 0
  fi
fi
[ "$(id -u)" -eq 0 ] || { echo "install_peer: run as root (apt-get)" >&2; exit 1; }
export DEBIAN_FRONTEND=noninteractive
# Another process may hold the package lock for a while; wait for it.
for i in $(seq 1 30); do
  if apt-get install -y --no-install-recommends chocolate-doom freedoom; then
    echo "install_peer: installed chocolate-doom and freedoom"
    exit 0
  fi
  [ "$i" -eq 1 ] && apt-get update || true
  echo "install_peer: apt-get failed (lock held?), retrying in 10 s" >&2
  sleep 10
done
echo "install_peer: could not install chocolate-doom and freedoom" >&2
exit 1
