#!/usr/bin/env bash
# Builds Quenbo and runs every test (offscreen, no display needed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --test
build=${QUENBO_BUILD_DIR:-build}
bash scripts/configure.sh "$build"
cmake --build "$build" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
# The tests spend their time waiting on ports and timers, not computing: run more of
# them at once than there are cores (the longest start first, see tests/CMakeLists.txt).
ctest --test-dir "$build" --output-on-failure -j"$(( $(nproc) + 2 ))" --timeout 180
