#!/usr/bin/env bash
# Builds the benchmarks without sanitizers and runs each; every benchmark
# compares our routine with a baseline in the same run and prints the ratio.
# Arguments go to every benchmark (--benchmark_repetitions=N compares the
# medians, --benchmark_filter=REGEX picks cases).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/run_benchmarks.sh

bash scripts/setup.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMOR_TESTS=OFF -DVELMOR_BENCH=ON
cmake --build "$build" -j "$(nproc)"
run_benchmarks "$build" "$@"
