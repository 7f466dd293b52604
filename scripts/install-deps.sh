#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages that building, running and testing Ладомер need.
# Only what is missing is installed; run as root or as a user with sudo.
set -euo pipefail

mode=${1:-run}   # run | deb (and the Debian package's build) | test (and all checks)

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-qpa-plugins libgl-dev libxcb1-dev libx11-dev libxdamage-dev
  libspeechd-dev libspeechd2 speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
  fonts-liberation fonts-dejavu-core
  librsvg2-bin
  qt6-translations-l10n
  festvox-ru mueller7accent-dict zlib1g-dev libespeak-ng-dev libfontconfig-dev libpng-dev
  hunspell-ru hunspell-tools libhunspell-dev mythes-ru libmythes-dev tesseract-ocr tesseract-ocr-rus
)
if [ "$mode" = deb ] || [ "$mode" = test ]; then
  packages+=(debhelper dpkg-dev lintian)
fi
if [ "$mode" = test ]; then
  packages+=(
    appstream-util autopkgtest piuparts
    xvfb xauth openbox xclip xdotool x11-utils
    pulseaudio pulseaudio-utils sox
    dbus dbus-x11 at-spi2-core python3-pyatspi python3-gi gir1.2-atspi-2.0
    desktop-file-utils appstream imagemagick
    clang libclang-rt-14-dev
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
