#!/usr/bin/env bash
# zxipdhost against the stand-in game server in its misbehaving modes, one
# server run per case, on 127.0.0.1: what wlistGames and wadvertiseGame
# return for each, and what they return with no server at all.
# usage: server_cases.sh WINE_RUN ZXIPDHOST ZXGAMESRV IPDRIVE_DLL
set -u
run=$1 host=$2 server=$3 dll=Z:$4
out=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$out"' EXIT
status=0
wait_for() {
  local t
  for t in $(seq 1 600); do grep -q -- "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
}
# One case: server switches, what the master's and the lister's traces must
# hold (extended regular expressions), and whether the lister sees the game.
check() {
  local switches=$1 want_master=$2 want_list=$3 listed=$4
  rm -f "$out"/*.log
  "$run" "$server" --seconds 40 $switches >"$out/server.log" 2>&1 &
  local srv=$!
  wait_for "$out/server.log" "listening"
  "$run" "$host" --dll "$dll" "server 127.0.0.1; type zxcase; open; create ann; advertise; pump 8; close" \
    >"$out/master.log" 2>&1 &
  local master=$!
  wait_for "$out/master.log" "wadvertiseGame"
  "$run" "$host" --dll "$dll" "server 127.0.0.1; type zxcase; open; list; close" >"$out/list.log" 2>&1
  wait $master
  kill $srv 2>/dev/null
  wait $srv 2>/dev/null
  echo "== server $switches"
  cat "$out/server.log" "$out/master.log" "$out/list.log"
  grep -qE -- "$want_master" "$out/master.log" || { echo "FAIL ($switches): master lacks '$want_master'"; status=1; }
  grep -qE -- "$want_list" "$out/list.log" || { echo "FAIL ($switches): lister lacks '$want_list'"; status=1; }
  if [ "$listed" = yes ]; then
    grep -q "game of ann" "$out/list.log" || { echo "FAIL ($switches): the game was not listed"; status=1; }
  elif [ "$listed" = no ]; then
    ! grep -q "game of ann" "$out/list.log" || { echo "FAIL ($switches): a game was listed"; status=1; }
  fi
}
check "" "wadvertiseGame = 0" "wlistGames = 0" yes
check "--body-late 1700" "wadvertiseGame = 0" "wlistGames = 0" yes
check "--header-pieces" "wadvertiseGame = 0" "wlistGames = 0" yes
check "--count-zero" "wadvertiseGame = 0" "wlistGames = 0" no
check "--cut-entries" "wadvertiseGame = 0" "wlistGames = 0" no
check "--huge-body" "wadvertiseGame = 0" "wlistGames = -27" no
# An advertisement answered with another type fails; its master's script
# stops there and closing withdraws the game, before or after the listing.
check "--wrong-type" "wadvertiseGame = -1002" "wlistGames = 0" either
check "--never" "wadvertiseGame = -31" "wlistGames = -31" no
# Closed at once: the time-out, or the reset itself when the close came
# before the request was read (list: the error itself; advertise: 9000 minus it).
check "--close" "wadvertiseGame = (-31|-1054)" "wlistGames = (-31|10054)" no
# No server: the connect is refused at once.
"$run" "$host" --dll "$dll" "server 127.0.0.1; type zxcase; open; create ann; advertise" >"$out/down.log" 2>&1
"$run" "$host" --dll "$dll" "server 127.0.0.1; type zxcase; open; list" >"$out/down2.log" 2>&1
cat "$out/down.log" "$out/down2.log"
grep -q "wadvertiseGame = -35" "$out/down.log" || { echo "FAIL: advertising without a server is not -35"; status=1; }
grep -q "wlistGames = 10061" "$out/down2.log" || { echo "FAIL: listing without a server is not the refusal itself"; status=1; }
[ $status -eq 0 ] && echo "every server case answered as expected"
exit $status
