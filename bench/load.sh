#!/usr/bin/env bash
# Many clients in one process against the reference server, on one core of the machine:
#   bench/load.sh load [BUILD_DIR]   clients per core in real time (--speed 1) and at --speed 20
#   bench/load.sh soak [BUILD_DIR]   100 matches in one client, 20 in each of 50 clients: memory,
#                                    threads and open files after every match
# Figures come from korvadel-load's own "total:", "curve:" and "soak:" lines; every run is bounded in time.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
MODE=${1:-load}
BUILD_DIR=${2:-$ROOT/build/release}
LOAD="$BUILD_DIR/tools/korvadel-load"
CORE=${LOAD_CORE:-$(($(nproc) - 1))} # the clients' core; the server runs elsewhere
WORK=$(mktemp -d "${TMPDIR:-/tmp}/korvadel-bench-XXXXXX")
SERVER_PID=""

say() { printf '[bench] %s\n' "$*"; }
cleanup() {
  if [ -n "$SERVER_PID" ]; then kill "$SERVER_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

free_port() { node -e 'const s=require("net").createServer();s.listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})'; }

# The bots' quick pauses of load runs (config.js gives them a person's pace): a match lasts as long
# as it did when the figures below were first taken.
FAST_BOTS='"BOT_MIN_DELAY_MS":300,"BOT_MAX_DELAY_MS":2500'

start_server() { # speed [config JSON]
  if [ -n "$SERVER_PID" ]; then kill "$SERVER_PID" 2>/dev/null || true; wait "$SERVER_PID" 2>/dev/null || true; fi
  PORT=$(free_port)
  local args=(--port "$PORT" --speed "$1")
  [ -n "${2:-}" ] && args+=(--config "$2")
  node "$ROOT/server/index.js" "${args[@]}" >"$WORK/server-$1.log" 2>&1 &
  SERVER_PID=$!
  for _ in $(seq 1 100); do (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null && return 0; sleep 0.1; done
  say "the server did not start"; cat "$WORK/server-$1.log"; exit 1
}

run_load() { # label clients matches [extra korvadel-load args]
  local label=$1 clients=$2 matches=$3; shift 3
  local dir="$WORK/$label"
  say "$label: korvadel-load $clients --matches $matches --threads 1 $* (pinned to core $CORE, timeout ${LOAD_TIMEOUT:-3600} s)"
  local status=0
  timeout ${LOAD_TIMEOUT:-3600} taskset -c "$CORE" "$LOAD" "$clients" --server "127.0.0.1:$PORT" --matches "$matches" \
    --threads 1 --dir "$dir" "$@" >"$WORK/$label.out" 2>&1 || status=$?
  grep -E '^(total|curve|soak):' "$WORK/$label.out" || true
  grep -E '^client .*exit [^0]' "$WORK/$label.out" | head -5 || true
  local lost refused timeouts busy
  lost=$(cat "$dir"/client-*/client.log 2>/dev/null | grep -c 'failed: bad status' || true)
  refused=$(grep -c ' cmd .* refused:' "$WORK/server-$SPEED.log" || true)
  # The rooms' own account: a seat whose client was not ready in time, or did not act or lock in time.
  timeouts=""
  for event in ready_timeout action_timeout lock_timeout join_refused; do
    timeouts+=" $event $(grep -c " event $event " "$WORK/server-$SPEED.log" || true),"
  done
  say "$label: exit $status, seats lost (\"bad status\") $lost, commands the server refused $refused, rooms' events:${timeouts%,}"
  busy=$(sed -n 's/^total: cpu .*, \([0-9.]*\) cores busy$/\1/p' "$WORK/$label.out")
  [ "$MODE" = load ] && [ -n "$busy" ] && awk -v n="$clients" -v busy="$busy" -v label="$label" \
    'BEGIN { if (busy > 0) printf "[bench] %s: %d clients on %.2f cores busy: %.0f clients per core\n", label, n, busy, n / busy }'
  return 0
}

case "$MODE" in
  load)
    # Real time: a short match (2 turns, an auction in the first) keeps the run within minutes.
    SPEED=1 start_server 1 '{"FINAL_TURN":2,"auctionTurns":[1],'"$FAST_BOTS"'}'
    SPEED=1 run_load "speed1-${LOAD_CLIENTS_REALTIME:-1000}" "${LOAD_CLIENTS_REALTIME:-1000}" 1 --spread 20
    SPEED=20 start_server 20 "{$FAST_BOTS}"
    SPEED=20 run_load "speed20-${LOAD_CLIENTS_SPEED20:-200}" "${LOAD_CLIENTS_SPEED20:-200}" 1 --spread 5
    ;;
  soak)
    # Short matches (2 turns) at --speed 20: the same lobby, room and match paths, many times over.
    SPEED=20 start_server 20 '{"FINAL_TURN":2,"auctionTurns":[1],'"$FAST_BOTS"'}'
    SPEED=20 run_load "soak-1x100" 1 "${SOAK_MATCHES:-100}" --curve
    SPEED=20 start_server 20 '{"FINAL_TURN":2,"auctionTurns":[1],'"$FAST_BOTS"'}'
    SPEED=20 run_load "soak-50x20" 50 "${SOAK_MATCHES_EACH:-20}" --curve --spread 5
    ;;
  *)
    echo "usage: bench/load.sh load|soak [BUILD_DIR]" >&2
    exit 2
    ;;
esac
