#!/usr/bin/env bash
# Wall time of quenbo-cli against quenbo-sim on a pseudo-terminal: `info`, and one
# board's `write-config` of its own configuration (written, restarted with the
# simulator's default restart silence, read back). Prints the median of the runs.
#   bench/cli_times.sh BUILD_DIR [runs]
set -euo pipefail
build=$1
runs=${2:-7}
sim=$build/sim/quenbo-sim
cli=$build/src/cli/quenbo-cli
dir=$(mktemp -d)
simpid=
cleanup() { [ -n "$simpid" ] && kill "$simpid" 2>/dev/null; wait 2>/dev/null; rm -rf "$dir"; }
trap cleanup EXIT

"$sim" --pty "$dir/tty" --state "$dir/state.json" >"$dir/sim.out" &
simpid=$!
for _ in $(seq 50); do grep -q READY "$dir/sim.out" 2>/dev/null && break; sleep 0.1; done
"$cli" read-config --port "$dir/tty" -o "$dir/board.json"

# Median wall time in seconds of running the command $runs times.
median() {
  local times=()
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s.%N)
    times+=("$(echo "$t1 - $t0" | bc)")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p"
}

echo "info:         $(median "$cli" info --port "$dir/tty") s (median of $runs)"
echo "write-config: $(median "$cli" write-config "$dir/board.json" --port "$dir/tty") s (median of $runs)"
