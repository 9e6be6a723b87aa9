#!/bin/sh
# Remakes docs/screenshots/ (no display needed): the player's screenshot mode with the
# recorded events in scripts/screenshots/, and the player's screen tests for the rest.
#   scripts/screenshots.sh [BUILD_DIR]   (default: build)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
play="$build/app/farmcart-play"
keys="$here/scripts/screenshots"
out="$here/docs/screenshots"
mkdir -p "$out"

shot() {  # NAME AFTER [OPTIONS...]
  name=$1
  after=$2
  shift 2
  "$play" --screenshot "$out/$name.png" --after "$after" "$@" 2>/dev/null
}

shot settings 8 --keys "$keys/settings.keys"
shot level-start 8 --keys "$keys/menu-to-level1.keys"
shot level1-driving 19 --level 1 --keys "$keys/level1-drive.keys"
shot level3-race 9 --level 3 --keys "$keys/level3-race.keys"
shot pause 3.5 --level 1 --keys "$keys/level1-pause.keys"
shot game-over 75 --level 1 --keys "$keys/level1-ok.keys"
shot level-complete 45 --level 1 --keys "$keys/level1-drive.keys"
shot garage 1.5 --scene AlternateMenu
shot cracks 1.5 --scene Cracks
shot ad-test 2 --scene AlternateMenu --dev --keys "$keys/ad-test.keys"
shot cracks-done 6.5 --scene Cracks --keys "$keys/cracks-done.keys"
# Other screen shapes: 4:3, a phone's 19.5:9 (2532x1170 and 844x390).
shot level1-driving-800x600 19 --size 800x600 --level 1 --keys "$keys/level1-drive.keys"
shot level1-driving-2532x1170 19 --size 2532x1170 --level 1 --keys "$keys/level1-drive.keys"
shot level2-start-844x390 1.2 --size 844x390 --level 2
shot level3-race-2532x1170 9 --size 2532x1170 --level 3 --keys "$keys/level3-race.keys"
shot garage-800x600 1.5 --size 800x600 --scene AlternateMenu
# The front end's (the first opening's panels, the menu, its quit panel, the name entry, the
# level selection), the race's board and the game-complete dialog come from the player's
# screen tests, which play there through the player's own taps, keys and typed text.
FARMCART_SCREENSHOT_DIR="$out" "$build/tests/player_tests" \
  --gtest_filter='GameplayScreen.Level8sCompletionDialogIsTheGameCompleteOne:FrontEndScreen*:RaceScreen*:OutcomeScreen*' >/dev/null

# The PNG writer stores pixels uncompressed; recompress (same pixels) when Python is there.
if command -v python3 >/dev/null 2>&1; then
  python3 - "$out"/*.png <<'PY'
import struct, sys, zlib
for path in sys.argv[1:]:
    data = open(path, 'rb').read()
    out, pos, idat = [data[:8]], 8, b''
    chunks = []
    while pos < len(data):
        n, = struct.unpack('>I', data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b'IDAT':
            idat += body
        else:
            chunks.append((kind, body))
    packed = zlib.compress(zlib.decompress(idat), 9)
    for kind, body in chunks:
        if kind == b'IEND':
            out.append(struct.pack('>I', len(packed)) + b'IDAT' + packed + struct.pack('>I', zlib.crc32(b'IDAT' + packed)))
        out.append(struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body)))
    open(path, 'wb').write(b''.join(out))
PY
fi
ls -1 "$out"
