#!/usr/bin/env bash
# Installs what building and testing need, by Debian package name. Fast when
# everything is already there: apt is only called for missing packages.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang lld ccache pkg-config
  libsdl2-dev
  libfreetype-dev libfontconfig-dev
  fonts-liberation2 fonts-dejavu-core
  zlib1g-dev libmpg123-dev twolame
  libmpeg2-4-dev ffmpeg
  libfluidsynth-dev timgm6mb-soundfont
  libjpeg62-turbo-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb libx11-dev libxtst-dev libxfixes-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
