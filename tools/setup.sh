#!/usr/bin/env bash
# Installs every Debian package the build, the game and the tests need.
# Only packages that are missing are installed; needs root (or sudo) for apt.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache python3 lld
  libmozjs-102-dev
  libglfw3-dev libglew-dev libgl1-mesa-dev libgl1-mesa-dri mesa-utils
  xvfb xauth python3-xlib
  rapidjson-dev uthash-dev libchipmunk-dev libsqlite3-dev libpng-dev zlib1g-dev libjpeg62-turbo-dev
  libtinyxml2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-urw-base35 libopenal-dev libsndfile1-dev
  libcurl4-openssl-dev libwebsockets-dev libssl-dev
  libbullet-dev librecast-dev libtinyobjloader-dev libtinygltf-dev
  libminizip-dev
  nodejs openssl
  fusefat dosfstools
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
