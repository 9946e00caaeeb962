#!/usr/bin/env bash
# Sets up the machine, builds the plug-in with every test and benchmark, and runs the whole
# test suite (GUI and host tests under a virtual X display).
#   scripts/test.sh            everything
#   scripts/test.sh -R curve   only the CTest entries matching a pattern
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build_dir="${SONVEL_TEST_BUILD_DIR:-build/tests}"
cmake -S . -B "$build_dir" \
    -DCMAKE_BUILD_TYPE=Release \
    -DSONVEL_BUILD_TESTS=ON \
    -DSONVEL_BUILD_BENCHMARKS=ON \
    -DSONVEL_LOG_ASSERTIONS=ON

# Builds on this project share the machine's two cores; the lock keeps concurrent callers
# from building the same tree at once.
flock /tmp/sonvel-build.lock cmake --build "$build_dir" -j"$(nproc)"

cd "$build_dir"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$(nproc)" "$@"
