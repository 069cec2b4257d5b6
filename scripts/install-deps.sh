#!/usr/bin/env bash
# Installs the Debian packages the whole program needs; only the missing ones.
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config ccache libgtest-dev libgmock-dev libbenchmark-dev
      zlib1g-dev libpng-dev libjpeg62-turbo-dev libpcre2-dev libgif-dev qt6-base-dev
      clang clang-format libclang-rt-14-dev lld libpixman-1-dev libmypaint-dev libopencv-imgproc-dev libgegl-dev fonts-noto-cjk fonts-dejavu-core
      libfreetype-dev libharfbuzz-dev libfontconfig-dev libcairo2-dev imagemagick
      poppler-utils)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
