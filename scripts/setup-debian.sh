#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config googletest libgtest-dev libgmock-dev libbenchmark-dev
          libcurl4-openssl-dev nlohmann-json3-dev libexpat1-dev libcpp-httplib-dev libssl-dev libstb-dev
          libpng-dev libjpeg62-turbo-dev libboost-graph-dev ca-certificates clang libclang-rt-dev clang-tidy
          libosmium2-dev libutf8proc-dev libsecret-1-dev libglib2.0-dev
          libfreetype-dev libsndfile1-dev libsamplerate0-dev libsdl2-dev
          libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev)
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
