#!/usr/bin/env bash
# Games across machines, each in its own network namespace with its own Wine
# prefix, virtual display and host name (scripts/netmesh.sh): every player
# binds the direct-mode port 5002, so only separate machines can play.
#  1. A direct-mode game of four built one joiner at a time: the same roster,
#     PIDs and names everywhere, messages both ways on every pair, net ticks
#     agreeing within a few ticks.
#  2. Refusals: a name taken at another address (-9), a joiner while another
#     is being added (-10), a master that neither runs direct nor advertises (-11).
#  3. A killed non-master is dropped everywhere; a killed master is replaced by
#     the lowest player.
# usage: direct_four.sh ZXIPDHOST IPDRIVE_DLL ZXGAMESRV
# Exits 77 (skipped) when not root.
set -u
[ "$(id -u)" -eq 0 ] || { echo "network namespaces need root: skipped"; exit 77; }
host=$1 dll=$2 server=$3
here=$(cd "$(dirname "$0")" && pwd)
mesh=${ZX_NETMESH:-$here/../../../scripts/netmesh.sh}
name=ipd$$
name=${name:0:8}
out=$(mktemp -d)
export ZX_MESH_HOSTS=1
cleanup() {
  for p in $(jobs -p); do kill "$p" 2>/dev/null; done
  bash "$mesh" down "$name" >/dev/null 2>&1
  rm -rf "$out"
}
trap cleanup EXIT
bash "$mesh" up "$name" 6 0 || exit 1
on() { local i=$1; shift; bash "$mesh" exec "$name" "$i" wine "$host" --dll "Z:$dll" "$@"; }
m=$(bash "$mesh" addr "$name" 1)
status=0
fail() { echo "FAIL: $*"; status=1; }

# Waits until FILE holds at least COUNT lines matching PATTERN (SECONDS at most).
wait_for() {
  local file=$1 pattern=$2 count=$3 seconds=$4 t
  for t in $(seq 1 $((seconds * 10))); do
    [ "$(grep -c -- "$pattern" "$file" 2>/dev/null)" -ge "$count" ] && return 0
    sleep 0.1
  done
  echo "waited in vain for $count x '$pattern' in $(basename "$file")"
  return 1
}
# Kills every program of machine I, as a crash or a pulled cable would.
kill_machine() { bash "$mesh" exec "$name" "$1" wineserver -k >/dev/null 2>&1; }

# 1. The game of four, built one joiner at a time.
on 1 "direct x; queue 2; open; create ann; players 3 200; roster; clock; pump 3; send 2 from_ann; pump 600" \
  >"$out/ann.log" 2>&1 &
wait_for "$out/ann.log" "wnewGame(create ann) = 0" 1 60 || status=1
for who in 2:bob 3:cy 4:dee; do
  i=${who%%:*} n=${who#*:}
  case $n in
    bob) tail="expect dropPlayer+pid 200; expect dropPlayer+pid+0 200; master; send 2 bob_is_master; pump 6; close" ;;
    cy) tail="expect dropPlayer+pid 200; expect dropPlayer+pid+0 200; expect bob_is_master 60; master; close" ;;
    dee) tail="pump 600" ;;
  esac
  on "$i" "direct $m; queue 2; open; joindirect $n; expect joinedGame 60; players 3 200; roster; clock; pump 3;
    send 2 from_$n; $tail" >"$out/$n.log" 2>&1 &
  eval "pid_$n=\$!"
  wait_for "$out/$n.log" "joinedGame" 1 90 || status=1
done
# Everybody's message reached everybody: then dee's machine dies.
for f in ann bob cy dee; do wait_for "$out/$f.log" "recv class 2" 3 120 || status=1; done
kill_machine 4
for f in ann bob cy; do wait_for "$out/$f.log" "dropPlayer pid" 1 90 || status=1; done
# Then the master's machine dies.
kill_machine 1
wait $pid_bob || fail "bob's script"
wait $pid_cy || fail "cy's script"
for f in ann bob cy dee; do echo "== $f"; cat "$out/$f.log"; done

# The same roster, PIDs and names everywhere.
first=$(grep -m1 -o "everyone.*" "$out/ann.log")
echo "ann sees: $first"
for f in bob cy dee; do
  [ "$(grep -m1 -o "everyone.*" "$out/$f.log")" = "$first" ] || fail "$f sees another game than ann"
done
[ $(wc -w <<<"$first") -eq 5 ] || fail "not four players: $first"
# Messages both ways on every pair.
for from in ann bob cy dee; do
  for to in ann bob cy dee; do
    [ $from = $to ] && continue
    grep -q "recv class 2 .*: from_$from" "$out/$to.log" || fail "$to did not receive from_$from"
  done
done
# dee was dropped everywhere, by the master's word.
dee_pid=$(sed -nE 's/.*wnewGame\(join dee\) = 0, pid ([0-9]+).*/\1/p' "$out/dee.log")
for f in ann bob cy; do
  grep -qE "dropPlayer pid $dee_pid([^0-9]|$)" "$out/$f.log" || fail "$f did not drop dee (pid $dee_pid)"
done
# Net ticks agree: net ticks minus the shared monotonic clock in ticks.
python3 - "$out" <<'PY' || status=1
import re, sys, os
offs = {}
for f in ("ann", "bob", "cy", "dee"):
    for line in open(os.path.join(sys.argv[1], f + ".log")):
        m = re.search(r"net ticks (\d+) at ms (\d+)", line)
        if m:
            offs.setdefault(f, []).append(int(m.group(1)) - int(m.group(2)) * 3 // 50)
spread = [v[0] for v in offs.values()]
print("net tick offsets:", offs)
if len(spread) != 4 or max(spread) - min(spread) > 6:
    print("FAIL: net ticks disagree by more than 6 ticks"); sys.exit(1)
PY
grep -q "master 1" "$out/bob.log" || fail "bob did not become master"
grep -q "dropPlayer pid 0" "$out/cy.log" || fail "cy did not drop the master"

# 2. Refusals. eve masters a direct-mode game on machine 5; fay joins it.
m5=$(bash "$mesh" addr "$name" 5)
go=$out/go
on 5 "direct x; open; create eve; pump 40; close" >"$out/eve.log" 2>&1 &
eve=$!
sleep 4
on 6 "direct $m5; open; joindirect fay; expect joinedGame 30; pump 30; close" >"$out/fay.log" 2>&1 &
fay=$!
sleep 8
#  -9: fay's name from another machine.
on 1 "direct $m5; open; joindirect fay" >"$out/taken.log" 2>&1
#  -10: gil is accepted and then stalls (no pumping), so eve is still adding
#  him when ivy, already started and waiting for the signal, asks.
on 3 "direct $m5; open; waitfile Z:$go; joindirect ivy" >"$out/busy.log" 2>&1 &
busy=$!
sleep 3
on 2 "direct $m5; open; joindirect gil; sleep 8; close" >"$out/gil.log" 2>&1 &
gil=$!
for t in $(seq 1 200); do grep -q "wnewGame(join gil) = 0" "$out/gil.log" && break; sleep 0.1; done
touch "$go"
wait $busy
wait $gil
wait $eve
wait $fay
#  -11: a server-mode master that stopped advertising (the game started) after
#  hal took it from the server's list. The server runs on machine 4.
m4=$(bash "$mesh" addr "$name" 4)
bash "$mesh" exec "$name" 4 wine "$server" --seconds 60 >"$out/server.log" 2>&1 &
srv=$!
sleep 3
on 5 "server $m4; type zxns; open; create gus; advertise; pump 8; start; pump 20; close" >"$out/gus.log" 2>&1 &
gus=$!
sleep 3
on 6 "server $m4; type zxns; open; join hal gus 12" >"$out/started.log" 2>&1
wait $gus
kill $srv 2>/dev/null
for f in taken busy gil started; do echo "== $f"; cat "$out/$f.log"; done
grep -q "wnewGame(join fay) = -9" "$out/taken.log" || fail "a taken name was not refused with -9"
grep -q "wnewGame(join ivy) = -10" "$out/busy.log" || fail "a second joiner was not refused with -10"
grep -q "wnewGame(join hal) = -11" "$out/started.log" || fail "a master that stopped advertising did not refuse with -11"
[ $status -eq 0 ] && echo "namespaces: a game of four formed, played, lost a player and changed master; refusals as expected"
exit $status
