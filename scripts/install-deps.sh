#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the windowed player need.
#   scripts/install-deps.sh          those
#   scripts/install-deps.sh --fuzz   and clang-19 with its libFuzzer and sanitizer runtimes
#   scripts/install-deps.sh --web    and emscripten, chromium and node with the npm packages of
#                                    package-lock.json (playwright-core; it downloads no browser)
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(cmake ninja-build g++ googletest libgtest-dev libbenchmark-dev libtweeny-dev
          libsdl2-dev libsdl2-ttf-dev libpng-dev fonts-dejavu-core fonts-comfortaa xvfb xauth)
web=0
for arg in "$@"; do
  case "$arg" in
    --fuzz) packages+=(clang-19 libclang-rt-19-dev) ;;
    # emscripten's optimiser needs node-acorn (Debian's emscripten depends on it).
    --web) packages+=(emscripten node-acorn chromium); web=1 ;;
    *) echo "install-deps.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done
# A machine with its own node (and npm) keeps it; Debian's otherwise.
if ((web)) && ! command -v npm >/dev/null; then packages+=(nodejs npm); fi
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
if ((web)); then
  # The lock pins every package; the browser the tests drive is Debian's chromium.
  if [[ ! -f node_modules/.package-lock.json || package-lock.json -nt node_modules/.package-lock.json ]]; then
    PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund
  fi
fi
