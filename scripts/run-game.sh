#!/usr/bin/env bash
# Installs what is needed, builds the program and runs it. Arguments are
# passed to the program.
#
# Without a desktop (no DISPLAY or WAYLAND_DISPLAY, or VELMOR_HEADLESS=1)
# the program runs headless under SDL's dummy drivers for a few seconds
# (VELMOR_HEADLESS_SECONDS, default 3) and is then asked to close, as the
# desktop's close button would; the script ends with the program's exit code.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMOR_TESTS=OFF
cmake --build "$build" -j "$(nproc)" --target velmor

if [[ "${VELMOR_HEADLESS:-0}" != 1 && ( -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ) ]]; then
  exec "$build/bin/velmor" "$@"
fi

export VELMOR_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
"$build/bin/velmor" "$@" &
pid=$!
sleep "${VELMOR_HEADLESS_SECONDS:-3}"
kill -TERM "$pid" 2>/dev/null || true
status=0
wait "$pid" || status=$?
echo "velmor ran headless and ended with exit code $status"
exit "$status"
