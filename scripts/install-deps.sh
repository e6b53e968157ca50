#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need;
# with --fuzz also the clang toolchain of the fuzz targets (`make fuzz`).
# Quiet and quick when everything is already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-svg-dev libqt6opengl6-dev
  libcurl4-openssl-dev libsqlite3-dev sqlite3 zlib1g-dev libpcre2-dev
  libgif-dev qt6-image-formats-plugins
  libgtest-dev googletest
  python3 zip unzip curl locales attr acl
  lua5.4 yabasic imagemagick python3-pyqt6 time
  xvfb xdotool
)
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
