#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while (default
# 60 s, or the first argument) on a copy of its seed corpus, so the seeds in
# the repository stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
seconds=${1:-60}
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMOR_FUZZ=ON -DVELMOR_SANITIZE=ON -DVELMOR_TESTS=OFF -DVELMOR_BENCH=OFF
cmake --build "$build" -j "$(nproc)"
for fuzzer in "$build"/bin/*_fuzz; do
  name=$(basename "$fuzzer")
  seeds=fuzz/corpus/${name%_fuzz}
  work=$(mktemp -d)
  cp -r "$seeds"/. "$work"/
  echo "== $name for ${seconds}s"
  "$fuzzer" -max_total_time="$seconds" "$work"
  rm -rf "$work"
done
