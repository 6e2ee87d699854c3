#!/bin/bash
# Installs the Debian packages the build, the game and the tests need. Quiet and quick when all are there.
set -euo pipefail
PACKAGES=(
  cmake g++ pkg-config
  libsdl2-dev libgl-dev libgl1-mesa-dri
  libfreetype-dev libfontconfig-dev fonts-ipafont-gothic fonts-ipafont-mincho
  libpng-dev libjpeg-dev zlib1g-dev
  libvorbis-dev libfluidsynth-dev fluid-soundfont-gm
  libgtk-3-dev xvfb xauth libx11-dev libxtst-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  midicsv
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi
