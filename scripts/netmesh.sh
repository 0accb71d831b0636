#!/usr/bin/env bash
# Several machines on one host for tests where each must own a fixed port:
# N network namespaces on one bridge (addresses 10.77.0.1 .. 10.77.0.N), each
# with its own Wine prefix (hard-linked from the build's where it can, registry
# files copied) and its own virtual display, and optionally a loss of incoming UDP
# datagrams on port 1293 through nftables. Needs root.
#
#   netmesh.sh up NAME N [LOSS_PERCENT]   make the machines (NAME: 1-8 letters or digits)
#   netmesh.sh exec NAME I COMMAND...     run COMMAND on machine I with WINEPREFIX and DISPLAY set
#   netmesh.sh addr NAME I                print machine I's address
#   netmesh.sh down NAME                  remove everything that up made
#   netmesh.sh run NAME N LOSS -- COMMAND...
#                                         up, COMMAND (ZX_MESH_NAME set), then down
#                                         however COMMAND or up ends
#
# The Wine prefix copied is $ZX_MESH_PREFIX (default: build/win/wineprefix).
# With ZX_MESH_HOSTS=1 each machine's host name resolves to its own address
# there (/etc/netns/<machine>/hosts), as programs that ask for their host's
# address need.
set -euo pipefail

ZX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
MESH_ROOT=${ZX_MESH_DIR:-/tmp/zxmesh}
SOURCE_PREFIX=${ZX_MESH_PREFIX:-$ZX_ROOT/build/win/wineprefix}
SUBNET=10.77.0
PORT=1293

die() { echo "netmesh: $*" >&2; exit 1; }

check_name() {
  [[ $1 =~ ^[a-z0-9]{1,8}$ ]] || die "name '$1' must be 1 to 8 lower-case letters or digits"
}
state_dir() { echo "$MESH_ROOT/$1"; }
machines() { cat "$(state_dir "$1")/count" 2>/dev/null || echo 0; }

need() {
  command -v "$1" >/dev/null 2>&1 || die "$1 is missing (scripts/setup.sh installs it)"
}

up() {
  local name=$1 count=$2 loss=${3:-0}
  check_name "$name"
  [[ $count =~ ^[0-9]+$ ]] && [ "$count" -ge 1 ] && [ "$count" -le 8 ] || die "between 1 and 8 machines"
  [[ $loss =~ ^[0-9]+$ ]] && [ "$loss" -le 100 ] || die "loss is a percentage"
  [ "$(id -u)" -eq 0 ] || die "network namespaces need root"
  need ip
  need Xvfb
  [ "$loss" -eq 0 ] || need nft
  [ -f "$SOURCE_PREFIX/system.reg" ] || die "no Wine prefix at $SOURCE_PREFIX"
  local dir
  dir=$(state_dir "$name")
  [ ! -e "$dir" ] || die "a mesh named $name exists; run: netmesh.sh down $name"
  mkdir -p "$dir"
  echo "$count" >"$dir/count"
  ip link add "${name}b" type bridge
  ip link set "${name}b" up
  local i display
  for i in $(seq 1 "$count"); do
    ip netns add "${name}n$i"
    ip link add "${name}h$i" type veth peer name "${name}p$i"
    ip link set "${name}p$i" netns "${name}n$i"
    ip link set "${name}h$i" master "${name}b" up
    ip -n "${name}n$i" link set lo up
    ip -n "${name}n$i" addr add "$SUBNET.$i/24" dev "${name}p$i"
    ip -n "${name}n$i" link set "${name}p$i" up
    if [ "$loss" -gt 0 ]; then
      ip netns exec "${name}n$i" nft -f - <<NFT
table inet zxloss {
  chain input {
    type filter hook input priority 0; policy accept;
    udp dport $PORT numgen random mod 100 < $loss drop
  }
}
NFT
    fi
    # The prefix: hard links, but registry files of its own, which Wine
    # rewrites.
    cp -al "$SOURCE_PREFIX" "$dir/prefix$i" 2>/dev/null || {
      rm -rf "$dir/prefix$i"  # another file system: a full copy
      cp -a "$SOURCE_PREFIX" "$dir/prefix$i"
    }
    for reg in "$SOURCE_PREFIX"/*.reg; do
      cp --remove-destination "$reg" "$dir/prefix$i/"
    done
    if [ "${ZX_MESH_HOSTS:-0}" = 1 ]; then
      mkdir -p "/etc/netns/${name}n$i"
      printf '127.0.0.1 localhost\n%s %s\n' "$SUBNET.$i" "$(hostname)" >"/etc/netns/${name}n$i/hosts"
    fi
    display=$(free_display)
    ip netns exec "${name}n$i" Xvfb ":$display" -screen 0 640x480x24 -nolisten tcp >"$dir/xvfb$i.log" 2>&1 &
    echo $! >"$dir/xvfb$i.pid"
    echo "$display" >"$dir/display$i"
    wait_display "$display" || die "the virtual display :$display of machine $i did not start"
  done
}

free_display() {
  local d
  for d in $(seq 170 260); do
    if [ ! -e "/tmp/.X$d-lock" ] && [ ! -e "/tmp/.X11-unix/X$d" ] && ! grep -qx "$d" "$MESH_ROOT"/*/display* 2>/dev/null; then
      echo "$d"
      return
    fi
  done
  die "no free display number"
}

wait_display() {
  local t
  for t in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X$1" ] && return 0
    sleep 0.1
  done
  return 1
}

run_in() {
  local name=$1 i=$2
  shift 2
  local dir
  dir=$(state_dir "$name")
  [ -f "$dir/display$i" ] || die "no machine $i in mesh $name"
  ip netns exec "${name}n$i" env WINEPREFIX="$dir/prefix$i" WINEARCH=win32 WINEDEBUG="${WINEDEBUG:--all}" \
    DISPLAY=":$(cat "$dir/display$i")" ALSA_CONFIG_PATH="$ZX_ROOT/scripts/alsa-null.conf" "$@"
}

down() {
  local name=$1
  check_name "$name"
  local dir count i
  dir=$(state_dir "$name")
  count=$(machines "$name")
  for i in $(seq 1 "$count"); do
    if [ -d "$dir/prefix$i" ] && ip netns list | grep -qw "${name}n$i"; then
      run_in "$name" "$i" wineserver -k >/dev/null 2>&1 || true
    fi
    if [ -f "$dir/xvfb$i.pid" ]; then
      kill "$(cat "$dir/xvfb$i.pid")" 2>/dev/null || true
    fi
    ip netns del "${name}n$i" 2>/dev/null || true
    rm -rf "/etc/netns/${name}n$i"
    ip link del "${name}h$i" 2>/dev/null || true
  done
  ip link del "${name}b" 2>/dev/null || true
  rm -rf "$dir"
}

case ${1:-} in
  up) [ $# -ge 3 ] || die "usage: netmesh.sh up NAME N [LOSS_PERCENT]"; up "$2" "$3" "${4:-0}" ;;
  exec) [ $# -ge 4 ] || die "usage: netmesh.sh exec NAME I COMMAND..."; run_in "$2" "$3" "${@:4}" ;;
  addr) [ $# -eq 3 ] || die "usage: netmesh.sh addr NAME I"; echo "$SUBNET.$3" ;;
  down) [ $# -eq 2 ] || die "usage: netmesh.sh down NAME"; down "$2" ;;
  run)
    [ $# -ge 6 ] && [ "$5" = "--" ] || die "usage: netmesh.sh run NAME N LOSS -- COMMAND..."
    check_name "$2"
    [ ! -e "$(state_dir "$2")" ] || die "a mesh named $2 exists; run: netmesh.sh down $2"
    trap 'down "$2"' EXIT
    up "$2" "$3" "$4"
    ZX_MESH_NAME=$2 "${@:6}"
    ;;
  *) die "usage: netmesh.sh up|exec|addr|down|run ..." ;;
esac
