#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while (default
# 60 s, or the first argument) on a copy of its seed corpus, so the seeds in
# the repository stay as they are. They run without a screen, as their
# corpus tests do.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/lib/fuzz_build.sh

bash scripts/setup.sh
seconds=${1:-60}
build=build/fuzz
build_fuzz_targets "$build" "$(nproc)" RelWithDebInfo
for fuzzer in "$build"/bin/*_fuzz; do
  name=$(basename "$fuzzer")
  seeds=fuzz/corpus/${name%_fuzz}
  work=$(mktemp -d)
  cp -r "$seeds"/. "$work"/
  echo "== $name for ${seconds}s"
  VELMOR_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$fuzzer" -max_total_time="$seconds" "$work"
  rm -rf "$work"
done
