#!/usr/bin/env bash
# Installs what the game needs, builds it and opens it in a window (farmcart-play; extra
# arguments go to it, see docs/player.md). With no display, plays the headless demo instead.
#   scripts/run.sh --web [--lan]   builds the browser game and serves it on 127.0.0.1 (with
#                                  --lan, on this machine's network too, for a phone on the
#                                  same Wi-Fi); prints the address (docs/web.md)
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${1:-}" == "--web" ]]; then
  shift
  serve_args=()
  for arg in "$@"; do
    case "$arg" in
      --lan) serve_args+=(--lan) ;;
      --port=*) serve_args+=(--port "${arg#--port=}") ;;
      *) echo "run.sh: --web takes --lan and --port=N, not $arg" >&2; exit 2 ;;
    esac
  done
  scripts/install-deps.sh --web
  scripts/build-web.sh
  exec node scripts/serve-web.mjs --dir build-web/dist "${serve_args[@]}"
fi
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
