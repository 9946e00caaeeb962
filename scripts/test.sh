#!/usr/bin/env bash
# Sets up the machine, builds the plug-in with every test and benchmark, and runs the whole
# test suite (GUI and host tests under a virtual X display). Then builds the same suite with
# AddressSanitizer and UndefinedBehaviorSanitizer (clang, its own build folder) and runs it
# again, together with a fixed, reproducible run of every fuzz target (same seed, same number
# of inputs on every run; scripts/fuzz.sh explores further); last, the threading tests with
# ThreadSanitizer (scripts/tsan.sh).
#   scripts/test.sh            everything
#   scripts/test.sh -R curve   only the CTest entries matching a pattern, in both builds
# SONVEL_SKIP_SANITIZERS=1 leaves out the sanitizer stage (a quick local run).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

stage_start=$SECONDS

build_dir="${SONVEL_TEST_BUILD_DIR:-build/tests}"
cmake -S . -B "$build_dir" \
    -DCMAKE_BUILD_TYPE=Release \
    -DSONVEL_BUILD_TESTS=ON \
    -DSONVEL_BUILD_BENCHMARKS=ON \
    -DSONVEL_LOG_ASSERTIONS=ON

# Builds on this project share the machine's two cores; the lock keeps concurrent callers
# from building the same tree at once.
flock /tmp/sonvel-build.lock cmake --build "$build_dir" -j"$(nproc)"

(cd "$build_dir" && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$(nproc)" "$@")
echo "test.sh: normal suite took $((SECONDS - stage_start)) s"

if [ "${SONVEL_SKIP_SANITIZERS:-0}" = 1 ]; then
    exit 0
fi

# The sanitizer build: every target (JUCE included) instrumented.
stage_start=$SECONDS
sanitize_dir="${SONVEL_SANITIZE_BUILD_DIR:-build/sanitize}"
source scripts/clang-configure.sh
configure_clang_build "$sanitize_dir" \
    -DSONVEL_SANITIZE=address,undefined \
    -DSONVEL_BUILD_FUZZERS=ON \
    -DSONVEL_FUZZ_RUNS_SCALE="${SONVEL_FUZZ_RUNS_SCALE:-100}"

flock /tmp/sonvel-build.lock cmake --build "$sanitize_dir" -j"$(nproc)"

(cd "$sanitize_dir" && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$(nproc)" "$@")
echo "test.sh: sanitizer suite and fuzz runs took $((SECONDS - stage_start)) s"

stage_start=$SECONDS
bash scripts/tsan.sh
echo "test.sh: ThreadSanitizer stage took $((SECONDS - stage_start)) s"
