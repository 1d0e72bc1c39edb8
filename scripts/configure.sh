#!/usr/bin/env bash
# Configures the build folder that scripts/test.sh and scripts/demo.sh share, so the
# demo followed by the tests (or the other way round) builds each file once.
#   scripts/configure.sh [folder]   default: $QUENBO_BUILD_DIR, else build
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${QUENBO_BUILD_DIR:-build}}
# An unoptimised build with line tables only compiles about a third faster than an
# optimised one, and the tests spend their time waiting on ports, not computing.
# Ninja schedules the many small steps (moc, compile, link) better than make; a build
# folder made earlier keeps the generator it was made with.
generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
# A unity build compiles each library's sources in a few batches, so the Qt headers are
# parsed once per batch instead of once per file. (The default build compiles file by
# file, which keeps every file standing on its own includes.)
cmake "${generator[@]}" -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" \
  -DCMAKE_UNITY_BUILD=ON >/dev/null
