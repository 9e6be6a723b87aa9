#!/usr/bin/env bash
# Installs what the game needs, builds it and runs it on its built-in scenes.
# Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target farmcart-run
exec build/app/farmcart-run --scenes scenes "$@"
