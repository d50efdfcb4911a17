#!/usr/bin/env bash
# Installs the Debian packages TAVLO needs to build, run and test, when missing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libsdl2-dev librtmidi-dev libfluidsynth-dev libpng-dev libjack-jackd2-dev libvterm-dev
  libx11-dev libxtst-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  unifont fluid-soundfont-gm fluid-soundfont-gs
)
if [[ "${1:-}" == "--test" ]]; then
  packages+=(xvfb xdotool x11-apps imagemagick jackd2 libasound2-plugins fluidsynth clang-14 libclang-rt-14-dev
    groff-base man-db desktop-file-utils python3-mido valgrind)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
