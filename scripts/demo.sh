#!/usr/bin/env bash
# Runs Quenbo against the simulated board: builds the tool and the simulator, starts
# the simulator on a pseudo-terminal and the tool connected to it. With a display the
# window stays open until you close it; without one it runs under Xvfb, prints the
# log, saves quenbo-demo.png of the main window after the start-up read and ends.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=${QUENBO_BUILD_DIR:-build}
work=$(mktemp -d)
echo "Building (log: $work/build.log) ..."
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" &&
       cmake --build "$build" -j"$(nproc)" --target quenbo quenbo-sim; } >"$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log" >&2
  exit 1
fi
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work/runtime}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$build/sim/quenbo-sim" --pty "$work/tty-kb05" --exit-after 900 >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
for _ in $(seq 1 100); do
  grep -q '^READY' "$work/sim.out" 2>/dev/null && break
  sleep 0.1
done
grep -q '^READY' "$work/sim.out" || { cat "$work/sim.err" >&2; echo "the simulator did not start" >&2; exit 1; }
echo "Simulated board: $(head -n1 "$work/sim.out")"

shot="$PWD/quenbo-demo.png"
args=(--ini "$work/quenbo.ini" --port "$work/tty-kb05" --connect --echo-log --screenshot "$shot")
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$build/src/app/quenbo" "${args[@]}"
else
  echo "No display: running under Xvfb."
  xvfb-run -a -s "-screen 0 1280x1024x24" "$build/src/app/quenbo" "${args[@]}" --quit-after-startup
fi
[ -f "$shot" ] && echo "Main window saved to $shot"
