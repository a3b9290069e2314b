#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent; runs apt as root (or through sudo).
# ccache makes a rebuild on a machine that keeps its home folder (~/.cache/ccache) mostly cache
# hits; the build finds and uses it by itself (cmake/Toolchain.cmake).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache lld clang-format clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-svg-dev libqt6svg6 libqt6opengl6-dev
  qml6-module-qtmultimedia libqt6multimedia6 libqt6multimediawidgets6
  libopencv-dev libopencv-contrib-dev
  libzxing-dev libyuv-dev libturbojpeg0-dev libjpeg-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  libcpp-httplib-dev nlohmann-json3-dev libqrencode-dev libssl-dev zlib1g-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
  xvfb xauth fonts-noto-cjk ffmpeg curl dbus-x11 xdotool x11-apps imagemagick
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
