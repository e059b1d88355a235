#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, the window's included
# (SDL2, SDL_mixer, the GL headers, the fonts, and Xvfb for the window tests). Safe to
# run again. Given package names, it installs those of them that are missing instead
# (scripts/web.sh asks for the browser build's).
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config
          nlohmann-json3-dev libglm-dev libstb-dev
          libsdl2-dev libsdl2-mixer-dev libgl-dev libgles-dev libegl-dev mesa-utils
          fonts-dejavu-core xvfb xauth
          googletest libgtest-dev libgmock-dev libbenchmark-dev
          clang-14 libclang-rt-14-dev
          g++-aarch64-linux-gnu qemu-user)
if (($#)); then packages=("$@"); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
