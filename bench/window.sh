#!/usr/bin/env bash
# The CPU a real window takes, under an Xvfb of its own (software rendering), pinned to one core:
#   bench/window.sh [BUILD_DIR]
# a window playing a match (autoplay, against a reference server on a free port), then a window idle in
# the lobby, each measured over WINDOW_SECONDS (30 by default) from the client's own /proc/PID/stat ticks
# (and the X server's beside it). Goals: at most 5% of a core during a match, 1% in an idle lobby.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${1:-$ROOT/build/release}
CLIENT="$BUILD_DIR/src/app/korvadel"
CORE=${WINDOW_CORE:-$(($(nproc) - 1))}
SECONDS_MEASURED=${WINDOW_SECONDS:-30}
WORK=$(mktemp -d /tmp/korvadel-window-XXXXXX)
XVFB_PID="" SERVER_PID="" CLIENT_PID=""

say() { printf '[bench] %s\n' "$*"; }
stop() { # pid
  if [ -n "$1" ] && kill -0 "$1" 2>/dev/null; then
    kill -INT "$1" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
    kill -KILL "$1" 2>/dev/null || true
  fi
}
cleanup() {
  stop "$CLIENT_PID"
  stop "$SERVER_PID"
  stop "$XVFB_PID"
  rm -rf "$WORK"
}
trap cleanup EXIT

command -v Xvfb >/dev/null || { say "Xvfb is not installed (apt-get install xvfb)"; exit 1; }

# A display number nobody uses: the first Xvfb that stays up on it.
for n in $(seq 140 240); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  if kill -0 "$XVFB_PID" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
    export DISPLAY=":$n"
    break
  fi
  XVFB_PID=""
done
[ -n "$XVFB_PID" ] || { say "no free X display"; exit 1; }

PORT=$(node -e 'const s=require("net").createServer();s.listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})')
node "$ROOT/server/index.js" --port "$PORT" >"$WORK/server.log" 2>&1 &
SERVER_PID=$!
for _ in $(seq 1 100); do (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null && break; sleep 0.1; done

ticks() { # pid: user + system clock ticks so far
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}
measure() { # label pid goal-percent
  local label=$1 pid=$2 goal=$3 hz client0 client1 x0 x1
  hz=$(getconf CLK_TCK)
  client0=$(ticks "$pid")
  x0=$(ticks "$XVFB_PID")
  sleep "$SECONDS_MEASURED"
  kill -0 "$pid" 2>/dev/null || { say "$label: the client ended during the measurement"; return 1; }
  client1=$(ticks "$pid")
  x1=$(ticks "$XVFB_PID")
  awk -v c=$((client1 - client0)) -v x=$((x1 - x0)) -v hz="$hz" -v s="$SECONDS_MEASURED" -v goal="$goal" \
    -v label="$label" 'BEGIN {
      pct = 100 * c / (hz * s)
      printf "[bench] %s: the window used %.2f%% of a core (%d ticks in %d s; goal <= %g%% %s); the X server %.2f%%\n",
        label, pct, c, s, goal, pct <= goal ? "met" : "NOT MET", 100 * x / (hz * s)
    }'
}

# A match: autoplay in the window, measured from the first decision phase on.
taskset -c "$CORE" "$CLIENT" --server "127.0.0.1:$PORT" --settings "$WORK/settings" --autoplay \
  --nickname Bench --log "$WORK/match.log" >"$WORK/match.out" 2>&1 &
CLIENT_PID=$!
for _ in $(seq 1 600); do
  grep -q 'DECISION' "$WORK/match.out" 2>/dev/null && break
  kill -0 "$CLIENT_PID" 2>/dev/null || break
  sleep 0.1
done
grep -q 'DECISION' "$WORK/match.out" || { say "the match did not start"; tail -5 "$WORK/match.out" "$WORK/match.log"; exit 1; }
measure "during a match" "$CLIENT_PID" 5
stop "$CLIENT_PID"

# The lobby, left alone: the same settings (nickname and tutorial done), no autoplay.
taskset -c "$CORE" "$CLIENT" --server "127.0.0.1:$PORT" --settings "$WORK/settings" \
  --log "$WORK/lobby.log" >"$WORK/lobby.out" 2>&1 &
CLIENT_PID=$!
sleep 5
measure "an idle lobby" "$CLIENT_PID" 1
