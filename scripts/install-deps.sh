#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the windowed player need.
#   scripts/install-deps.sh          those
#   scripts/install-deps.sh --fuzz   and clang-19 with its libFuzzer and sanitizer runtimes
set -euo pipefail
packages=(cmake ninja-build g++ googletest libgtest-dev libbenchmark-dev libtweeny-dev
          libsdl2-dev libsdl2-ttf-dev libpng-dev fonts-dejavu-core fonts-comfortaa xvfb xauth)
if [[ "${1:-}" == "--fuzz" ]]; then
  packages+=(clang-19 libclang-rt-19-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
