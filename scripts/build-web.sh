#!/usr/bin/env bash
# Builds the browser game with Debian's emscripten into build-web/ (docs/web.md):
#   build-web/dist/     the page to serve from any static host (index.html, the wasm, the
#                       scenes, the font, the manifest and the service worker)
#   build-web/app/farmcart-run.js   the scenario runner under node (scripts/web-test.sh)
#   scripts/build-web.sh [--debug]
set -euo pipefail
cd "$(dirname "$0")/.."
type=Release
[[ "${1:-}" == "--debug" ]] && type=Debug
command -v em++ >/dev/null || { echo "build-web.sh: no em++: run scripts/install-deps.sh --web" >&2; exit 1; }
# emcc's optimiser needs Debian's acorn.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Not emcmake: it would find the host's SDL2_ttf and set a node flag Node 20 refuses.
cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE="$type" -DFARMCART_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake >/dev/null
cmake --build build-web -j "${FARMCART_JOBS:-4}" --target farmcart-web farmcart-run
dist=build-web/dist
rm -rf "$dist"
mkdir -p "$dist"
cp build-web/app/web/farmcart-web.js build-web/app/web/farmcart-web.wasm build-web/app/web/farmcart-web.data "$dist"/
cp app/web/page/* "$dist"/
# The desktop player's fonts: the body's and the titles'.
for pair in font.ttf:/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf \
            title.ttf:/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf; do
  font=${pair#*:}
  if [[ -f "$font" ]]; then cp "$font" "$dist/${pair%%:*}"; else echo "build-web.sh: no $font: the page uses the browser's own sans-serif there" >&2; fi
done
# The service worker's cache is named after what it serves, so a new build replaces it.
version=$(cat "$dist"/* | sha256sum | cut -c1-12)
sed -i "s/@VERSION@/$version/" "$dist"/sw.js
echo "build-web.sh: the page is in $dist ($(du -sh "$dist" | cut -f1); $(cat "$dist"/* | gzip -9 | wc -c) bytes gzipped)"
