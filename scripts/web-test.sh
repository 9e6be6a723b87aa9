#!/usr/bin/env bash
# The web build's tests: installs emscripten, chromium and the npm lock, builds the native
# runner (the transcripts to match) and the page, then runs the browser sessions and the
# runner under node (tests/web, node's test runner). Screenshots go to docs/screenshots/web-*.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --web
jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFARMCART_WERROR=ON >/dev/null
cmake --build build -j "$jobs" --target farmcart-run
FARMCART_JOBS=$jobs scripts/build-web.sh
npm test
