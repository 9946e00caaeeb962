#!/usr/bin/env bash
# Builds and runs the benchmarks (the README's performance figures come from this).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

# Its own build folder: the test build keeps JUCE's assertions on, which the product does not.
build_dir="${SONVEL_BENCH_BUILD_DIR:-build/bench}"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DSONVEL_BUILD_BENCHMARKS=ON -DSONVEL_LOG_ASSERTIONS=OFF
flock /tmp/sonvel-build.lock cmake --build "$build_dir" -j"$(nproc)" --target sonvel_bench
"$build_dir/bench/sonvel_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true "$@"
