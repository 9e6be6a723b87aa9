#!/usr/bin/env bash
# Installs what the game needs, builds it and opens it in a window (farmcart-play; extra
# arguments go to it, see docs/player.md). With no display, plays the headless demo instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFARMCART_WERROR=ON >/dev/null

# A screenshot needs no display.
wants_window=1
for arg in "$@"; do
  [[ "$arg" == --screenshot || "$arg" == --screenshot=* ]] && wants_window=0
done
if ((wants_window)) && [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset), so no window: playing the headless demo instead"
  cmake --build build -j "$(nproc)" --target farmcart-run
  exec build/app/farmcart-run --scenes scenes --quiet
fi
cmake --build build -j "$(nproc)" --target farmcart-play
exec build/app/farmcart-play --scenes scenes "$@"
