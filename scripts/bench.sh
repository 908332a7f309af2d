#!/usr/bin/env bash
# Builds the benchmarks without sanitizers and runs each; every benchmark
# compares our routine with a baseline in the same run and prints the ratio.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMOR_TESTS=OFF -DVELMOR_BENCH=ON
cmake --build "$build" -j "$(nproc)"
for b in "$build"/bin/*_bench; do
  echo "== $(basename "$b")"
  "$b"
done
