#!/usr/bin/env bash
# End to end: three machines, each in its own network namespace with its own
# Wine prefix and display, and a fifth of the datagrams to the game port
# lost. Two join the host's game through zxnet; all three must print the
# same numbered roster, each must receive every reliable dialog message of
# the others exactly once, give nothing up and keep no resend record.
# Needs root (network namespaces); skipped otherwise.
set -uo pipefail
ZX_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
ZX_WIN=${ZX_WIN:?the Windows build tree}
ZXNET=${1:?zxnet.exe}
ZXDATA=${2:?zxdata.exe}
MESSAGES=5
MACHINES=3
MESH="bash $ZX_ROOT/scripts/netmesh.sh"

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: e2e_net_mesh makes network namespaces, which needs root (CI runs as root)"
  exit 77
fi
if ! command -v ip >/dev/null || ! command -v nft >/dev/null; then
  echo "FAIL: ip and nft are needed (scripts/setup.sh installs iproute2 and nftables)"
  exit 1
fi

name=zxm$((RANDOM % 10000))
work=$(mktemp -d)
trap '$MESH down "$name"; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  for i in $(seq 1 $MACHINES); do
    [ -f "$work/out$i" ] && sed "s/^/  machine $i: /" "$work/out$i"
  done
  exit 1
}
winpath() { echo "Z:${1//\//\\}"; }

ZX_MESH_PREFIX=$ZX_WIN/wineprefix $MESH up "$name" $MACHINES 20 || fail "the namespaces could not be made"
$MESH exec "$name" 1 wine "$ZXDATA" "$(winpath "$work/data")" >"$work/zxdata.out" 2>&1 \
  || fail "zxdata failed: $(tail -5 "$work/zxdata.out")"

host=$($MESH addr "$name" 1)
pids=()
for i in $(seq 1 $MACHINES); do
  if [ "$i" = 1 ]; then
    role=(host)
  else
    role=(join "$host")
  fi
  timeout 240 $MESH exec "$name" "$i" wine "$ZXNET" "$(winpath "$work/data")" "${role[@]}" "Player$i.ply" \
    --players $MACHINES --messages $MESSAGES --timeout 200 --log "$(winpath "$work/net$i.log")" \
    >"$work/out$i" 2>&1 &
  pids+=($!)
  [ "$i" = 1 ] && sleep 1
done
for i in $(seq 1 $MACHINES); do
  wait "${pids[$((i - 1))]}"
  echo $? >"$work/rc$i"
  # The Wine console ends lines with CR LF.
  tr -d '\r' <"$work/out$i" >"$work/out$i.tmp" && mv "$work/out$i.tmp" "$work/out$i"
done

expected=$(( (MACHINES - 1) * MESSAGES ))
grep '^player ' "$work/out1" >"$work/roster1"
[ "$(wc -l <"$work/roster1")" = $MACHINES ] || fail "the host's roster does not hold $MACHINES players"
[ "$(cut -d' ' -f2 "$work/roster1" | tr '\n' ' ')" = "0 1 2 " ] || fail "the roster is not numbered 0 1 2"
for i in $(seq 1 $MACHINES); do
  [ "$(cat "$work/rc$i")" = 0 ] || fail "machine $i exited with $(cat "$work/rc$i")"
  grep '^player ' "$work/out$i" | cmp -s - "$work/roster1" || fail "machine $i printed another roster"
  done_line=$(grep '^done: ' "$work/out$i") || fail "machine $i did not finish"
  echo "machine $i: $done_line"
  [[ $done_line == *" received $expected records left 0" ]] || fail "machine $i: $done_line"
  [[ $done_line == *" given up 0 "* ]] || fail "machine $i gave records up"
done
sed 's/^/roster: /' "$work/roster1"
echo "e2e_net_mesh: passed"
