#!/usr/bin/env bash
# Builds Quenbo and runs every test (offscreen, no display needed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --test
build=${QUENBO_BUILD_DIR:-build}
# An unoptimised build with line tables only compiles about a third faster than an
# optimised one, and the tests spend their time waiting on ports, not computing.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" >/dev/null
cmake --build "$build" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j2 --timeout 180
