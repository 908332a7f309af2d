#!/usr/bin/env bash
# Installs what is needed, builds the program and runs it. Arguments are
# passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMOR_TESTS=OFF
cmake --build "$build" -j "$(nproc)" --target velmor
exec "$build/bin/velmor" "$@"
