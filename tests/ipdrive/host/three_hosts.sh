#!/usr/bin/env bash
# Three zxipdhost processes and the stand-in game server on 127.0.0.1: ann
# creates and advertises a game, bob and cy find it in the server's list and
# join, everybody's messages reach everybody, then ann leaves: bob, the
# lowest player left, becomes master and cy follows him.
# usage: three_hosts.sh WINE_RUN ZXIPDHOST ZXGAMESRV IPDRIVE_DLL
set -u
run=$1 host=$2 server=$3 dll=Z:$4
out=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$out"' EXIT
common="server 127.0.0.1; type zxtest; queue 2; open"
# Waits until FILE holds PATTERN (60 s at most): the next process starts
# only once the one before it is where it must be, however slowly Wine starts.
wait_for() {
  local t
  for t in $(seq 1 600); do grep -q -- "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  echo "waited in vain for '$2' in $(basename "$1")"
}

"$run" "$server" --seconds 150 >"$out/server.log" 2>&1 &
wait_for "$out/server.log" "listening"
"$run" "$host" --dll "$dll" "$common; edges; create ann; advertise; players 2 90; edges; pump 2; send 2 hi_from_ann;
  expect hi_from_bob 40; expect hi_from_cy 40; pump 2; quit; close" >"$out/ann.log" 2>&1 &
ann=$!
wait_for "$out/ann.log" "wadvertiseGame"
"$run" "$host" --dll "$dll" "$common; join bob ann; expect joinedGame 40; players 2 90;
  expect hi_from_ann 40; send 2 hi_from_bob; expect dropPlayer+pid+0 60; master; pump 2;
  send 2 bob_is_master; expect hi_from_cy 40; pump 3; close" >"$out/bob.log" 2>&1 &
bob=$!
wait_for "$out/bob.log" "joinedGame"
"$run" "$host" --dll "$dll" "$common; join cy ann; expect joinedGame 40; expect hi_from_ann 40;
  send 2 hi_from_cy; expect dropPlayer+pid+0 60; expect bob_is_master 40; pump 1; send 2 hi_from_cy; pump 3;
  close" >"$out/cy.log" 2>&1 &
cy=$!
status=0
for p in $ann $bob $cy; do wait $p || status=1; done
for f in server ann bob cy; do echo "== $f"; cat "$out/$f.log"; done
grep -q "master 1" "$out/bob.log" || { echo "bob did not become master"; status=1; }
grep -q "advertise" "$out/server.log" || { echo "the server saw no advertisement"; status=1; }
[ $status -eq 0 ] && echo "a game formed, carried messages, lost its master and changed master"
exit $status
