#!/usr/bin/env bash
# Runs Quenbo against the simulated board: builds the tool and the simulator, starts
# the simulator on a pseudo-terminal and the tool connected to it. With a display the
# window stays open until you close it; without one it runs under Xvfb, prints the
# log, saves quenbo-demo.png of the main window after the start-up read and ends.
#   ./scripts/demo.sh --tags 40     the simulated reader also reads 40 tags, 2 times a
#                                   second each, from the tool's first request on; without
#                                   a display quenbo-tags.png shows the screen after 8 s
set -euo pipefail
tags=
if [ "${1:-}" = "--tags" ]; then
  tags=${2:?--tags needs a count}
fi
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=${QUENBO_BUILD_DIR:-build}
work=$(mktemp -d)
# The same build folder and configuration as scripts/test.sh; the demo builds only the
# window and the simulator. The full log goes to a file, the build's progress lines
# (ninja's "[12/340] ...", make's "[ 40%] ...") to the screen: on a terminal on one
# line that is rewritten, otherwise one line each.
echo "Building quenbo and quenbo-sim in $build (log: $work/build.log) ..."
progress() {
  if [ -t 1 ]; then
    awk -v width="$(tput cols 2>/dev/null || echo 80)" \
      '/^\[/ { printf "\r%s\033[K", substr($0, 1, width - 1); fflush() } END { printf "\r\033[K" }'
  else
    grep --line-buffered '^\[' || true
  fi
}
if ! { bash scripts/configure.sh "$build" &&
       cmake --build "$build" -j"$(nproc)" --target quenbo quenbo-sim; } 2>&1 | tee "$work/build.log" | progress; then
  echo "The build failed; the end of its log:" >&2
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

sim_args=(--pty "$work/tty-kb05" --exit-after 900)
[ -n "$tags" ] && sim_args+=(--tags "$tags" --tag-rate 2)
"$build/sim/quenbo-sim" "${sim_args[@]}" >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
for _ in $(seq 1 100); do
  grep -q '^READY' "$work/sim.out" 2>/dev/null && break
  sleep 0.1
done
grep -q '^READY' "$work/sim.out" || { cat "$work/sim.err" >&2; echo "the simulator did not start" >&2; exit 1; }
echo "Simulated board: $(head -n1 "$work/sim.out")"

# The tool's settings: the board on the pseudo-terminal, and its TCP addresses on this
# machine only, should the file ever be switched to TCP.
printf '[Option]\nTCPServAddr=127.0.0.1\nTCPServBindAddr=127.0.0.1\n' >"$work/quenbo.ini"

shot="$PWD/quenbo-demo.png"
args=(--ini "$work/quenbo.ini" --port "$work/tty-kb05" --connect --echo-log --screenshot "$shot")
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$build/src/app/quenbo" "${args[@]}"
elif [ -n "$tags" ]; then
  command -v import >/dev/null || { echo "the screen is taken with ImageMagick's import: apt-get install imagemagick" >&2; exit 1; }
  echo "No display: running under Xvfb for 8 s."
  tags_shot="$PWD/quenbo-tags.png"
  TAGS_SHOT=$tags_shot xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '"$@" & app=$!; sleep 8; import -window root "$TAGS_SHOT"; kill $app' \
    _ "$build/src/app/quenbo" --ini "$work/quenbo.ini" --port "$work/tty-kb05" --connect \
    && echo "Screen with the tag view saved to $tags_shot"
else
  echo "No display: running under Xvfb."
  xvfb-run -a -s "-screen 0 1280x1024x24" "$build/src/app/quenbo" "${args[@]}" --quit-after-startup
fi
[ -f "$shot" ] && echo "Main window saved to $shot"
