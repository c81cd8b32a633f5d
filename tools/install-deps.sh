#!/usr/bin/env bash
# Installs the Debian 12 packages Veltrix needs to build, test, package and run.
# dpkg-dev and file let CPack compute the package's Depends (dpkg-shlibdeps);
# help2man writes the manual pages; appstream, desktop-file-utils and lintian
# check the packages; fish checks its completions. The picture libraries
# (TurboJPEG, libpng, libwebp, libheif, libraw, giflib, libtiff) decode for the
# similar-pictures mode.
# Run as root (or through sudo).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins libgl-dev
  qt6-gtk-platformtheme fonts-dejavu-core xdg-utils
  libxxhash-dev libsqlite3-dev libcli11-dev libfmt-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev
  libturbojpeg0-dev libpng-dev libwebp-dev libheif-dev libraw-dev libgif-dev libtiff-dev
  btrfs-progs
  dpkg-dev file help2man man-db appstream desktop-file-utils lintian fish
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
