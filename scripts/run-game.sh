#!/usr/bin/env bash
# Installs what is needed, builds the program and runs it. Arguments are
# passed to the program.
#
# Without a desktop (no DISPLAY or WAYLAND_DISPLAY, or VELMOR_HEADLESS=1)
# the program runs headless under SDL's dummy drivers for a few seconds
# (VELMOR_HEADLESS_SECONDS, default 3) and is then asked to close, as the
# desktop's close button would; the script ends with the program's exit code.
# A program that has not ended VELMOR_STOP_SECONDS (default 15) after that
# request is killed and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/stop_within.sh

bash scripts/setup.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMOR_TESTS=OFF
cmake --build "$build" -j "$(nproc)" --target velmor

if [[ "${VELMOR_HEADLESS:-0}" != 1 && ( -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ) ]]; then
  exec "$build/program/velmor" "$@"
fi

export VELMOR_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
"$build/program/velmor" "$@" &
pid=$!
sleep "${VELMOR_HEADLESS_SECONDS:-3}"
status=0
stop_within "$pid" "${VELMOR_STOP_SECONDS:-15}" velmor || status=$?
echo "velmor ran headless and ended with exit code $status"
exit "$status"
