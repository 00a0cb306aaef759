#!/usr/bin/env bash
# Start-up of the korvadel program, measured from outside as a user meets it:
#   bench/startup.sh [BUILD_DIR]
# Each figure is the median wall time of STARTUP_RUNS runs (default 21) of a whole process, pinned to one
# core (STARTUP_CPU): `korvadel --version`, the first headless frame (`--headless --frames 1`) and the
# first window frame under an Xvfb started here (`--frames 1`); each run starts, draws its frame and exits.
# Beside them, what the dynamic linker does before main (LD_DEBUG=statistics): objects mapped and
# relocations. Goals: first headless frame within 50 ms, first window frame within 100 ms.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${1:-$ROOT/build/release}
KORVADEL="$BUILD_DIR/src/app/korvadel"
RUNS=${STARTUP_RUNS:-21}
CPU=${STARTUP_CPU:-$(($(nproc) - 1))}
WORK=$(mktemp -d /tmp/korvadel-startup-XXXXXX)
XVFB_PID=""

say() { printf '[bench] %s\n' "$*"; }
cleanup() {
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

[ -x "$KORVADEL" ] || { say "no $KORVADEL: build it first"; exit 1; }

ms() { printf '%d.%d' $(($1 / 100)) $((($1 % 100) / 10)); } # hundredths of a ms -> "12.3"

# median_ms label command...: runs the command RUNS times (one run first, not counted, fills the page
# cache) and prints the median, the fastest and the slowest wall time in milliseconds.
median_ms() {
  local label=$1; shift
  local times=() start end i status=0
  "$@" >/dev/null 2>&1 || status=$?
  if [ $status -ne 0 ]; then
    say "$label: the command failed (exit $status): $*"
    "$@" 2>&1 | tail -5
    return 1
  fi
  for ((i = 0; i < RUNS; i++)); do
    start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    end=$EPOCHREALTIME
    times+=("$(((${end/./} - ${start/./}) / 10))") # hundredths of a millisecond
  done
  mapfile -t times < <(printf '%s\n' "${times[@]}" | sort -n)
  local median=${times[$((RUNS / 2))]} fastest=${times[0]} slowest=${times[$((RUNS - 1))]}
  printf '[bench] %-28s median %7s ms  (fastest %s, slowest %s; %d runs on core %d)\n' "$label" \
    "$(ms "$median")" "$(ms "$fastest")" "$(ms "$slowest")" "$RUNS" "$CPU"
  LAST_MEDIAN=$median
}

# goal label limit-ms: says whether the last median is within the goal.
goal() {
  if [ "$LAST_MEDIAN" -le $(($2 * 100)) ]; then say "  $1 within its goal of $2 ms"; else say "  $1 OVER its goal of $2 ms"; fi
}

linker_figures() {
  LD_DEBUG=statistics LD_DEBUG_OUTPUT="$WORK/ld" "$KORVADEL" --version >/dev/null 2>&1 || true
  local stats objects
  stats=$(cat "$WORK"/ld.* 2>/dev/null)
  objects=$(ldd "$KORVADEL" | wc -l)
  say "dynamic linker before main: $objects shared objects (ldd), $(sed -n 's/.*number of relocations: *//p' <<<"$stats" | head -1) symbol and $(sed -n 's/.*number of relative relocations: *//p' <<<"$stats" | head -1) relative relocations"
}

pinned=(taskset -c "$CPU")
settings="$WORK/settings"
mkdir -p "$settings"
# Port 9 (discard) refuses on loopback: the client starts connecting and the frame does not wait for it.
offline=(--settings "$settings" --server 127.0.0.1:9)

linker_figures
median_ms "korvadel --version" "${pinned[@]}" "$KORVADEL" --version
median_ms "first headless frame" "${pinned[@]}" "$KORVADEL" --headless --frames 1 "${offline[@]}"
goal "first headless frame" 50

if ! command -v Xvfb >/dev/null 2>&1; then
  say "first window frame: not measured (no Xvfb)"
  exit 0
fi
# -displayfd: Xvfb takes the first free display number and writes it once it is ready.
Xvfb -displayfd 3 -screen 0 720x1000x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 1 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
[ -s "$WORK/display" ] || { say "first window frame: Xvfb did not start"; cat "$WORK/xvfb.log"; exit 1; }
display=":$(tr -dc 0-9 <"$WORK/display")"
median_ms "first window frame (Xvfb)" env -u WAYLAND_DISPLAY DISPLAY="$display" "${pinned[@]}" "$KORVADEL" --frames 1 \
  "${offline[@]}"
goal "first window frame" 100
