#!/usr/bin/env bash
# Makes the README's picture, docs/screenshot.png: a frame of the sample world
# as the game shows it, taken headless by the scripted playthrough (its
# "shot NAME" lines keep the frames presented) and converted with ffmpeg.
# The first argument names the shot (default: entrance).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
shot=${1:-entrance}
build=build/ci
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMOR_SANITIZE=ON -DVELMOR_BENCH=ON
cmake --build "$build" -j "$(nproc)" --target game_stacks_tests

frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
VELMOR_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VELMOR_PLAY_SHOTS="$frames" \
  "$build/program/game_stacks_tests" --gtest_filter='World/PlaythroughTest.*/playthrough' >/dev/null
ffmpeg -loglevel error -y -i "$frames/$shot.ppm" docs/screenshot.png
echo "docs/screenshot.png: the shot \"$shot\""
