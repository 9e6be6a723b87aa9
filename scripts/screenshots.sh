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
shot menu-800x600 5 --size 800x600 --keys "$keys/menu.keys"
shot level-selection-800x600 5.8 --size 800x600 --keys "$keys/menu-to-level1.keys"
shot game-over-ditch-800x600 21 --size 800x600 --level 1 --keys "$keys/level1-ditch.keys"
shot race-won-800x600 70 --size 800x600 --level 3 --keys "$keys/level3-race.keys"
shot settings-844x390 8 --size 844x390 --keys "$keys/settings-by-keys.keys"
shot level1-driving-844x390 19 --size 844x390 --level 1 --keys "$keys/level1-drive.keys"
shot race-won-844x390 70 --size 844x390 --level 3 --keys "$keys/level3-race.keys"
# The same screens on a tall phone's shape (2532x1170), in docs/screenshots/2532x1170/. The
# 2D layers scale with the screen's height from its middle, so the recorded pointer's
# positions are moved the same way.
big=2532x1170
mkdir -p "$out/$big"
scaled_keys() {  # FILE: its pointer events moved from 1280x720 to $big
  awk -v W=2532 -v H=1170 '$3 == "pointer" { $4 = sprintf("%.0f", W / 2 + ($4 - 640) * H / 720); $5 = sprintf("%.0f", $5 * H / 720) } { print }' "$1"
}
bigshot() {  # NAME AFTER [OPTIONS...]; a --keys FILE is scaled
  name=$1
  after=$2
  shift 2
  opts=""
  while [ $# -gt 0 ]; do
    if [ "$1" = "--keys" ]; then
      scaled_keys "$2" > "$out/$big/.keys"
      opts="$opts --keys $out/$big/.keys"
      shift 2
    else
      opts="$opts $1"
      shift
    fi
  done
  # shellcheck disable=SC2086
  "$play" --screenshot "$out/$big/$name.png" --after "$after" --size "$big" $opts 2>/dev/null
}
printf '1.0 down Return\n1.1 up Return\n2.0 down Return\n2.1 up Return\n' > "$out/$big/.menu.keys"
printf '0.3 text Jo\n0.5 down Return\n0.6 up Return\n' > "$out/$big/.name.keys"
bigshot menu 4 --keys "$out/$big/.menu.keys"
bigshot level-selection 4 --scene LevelsSelection --keys "$out/$big/.name.keys"
bigshot settings 8 --keys "$keys/settings.keys"
bigshot level-start 8 --keys "$keys/menu-to-level1.keys"
bigshot level1-driving 19 --level 1 --keys "$keys/level1-drive.keys"
bigshot level3-race 9 --level 3 --keys "$keys/level3-race.keys"
bigshot pause 3.5 --level 1 --keys "$keys/level1-pause.keys"
bigshot game-over 75 --level 1 --keys "$keys/level1-ok.keys"
bigshot game-over-ditch 21 --level 1 --keys "$keys/level1-ditch.keys"
bigshot race-won 70 --level 3 --keys "$keys/level3-race.keys"
bigshot level-complete 45 --level 1 --keys "$keys/level1-drive.keys"
bigshot garage 1.5 --scene AlternateMenu
bigshot cracks 1.5 --scene Cracks
bigshot cracks-done 6.5 --scene Cracks --keys "$keys/cracks-done.keys"
rm -f "$out/$big/.keys" "$out/$big/.menu.keys" "$out/$big/.name.keys"

# The front end's (the first opening's panels, the menu, its quit panel, the name entry, the
# level selection), the race's board and the game-complete dialog come from the player's
# screen tests, which play there through the player's own taps, keys and typed text.
FARMCART_SCREENSHOT_DIR="$out" "$build/tests/player_tests" \
  --gtest_filter='GameplayScreen.Level8sCompletionDialogIsTheGameCompleteOne:FrontEndScreen*:RaceScreen*:OutcomeScreen*' >/dev/null

# The PNG writer stores pixels uncompressed; recompress (same pixels) when Python is there.
if command -v python3 >/dev/null 2>&1; then
  python3 - "$out"/*.png "$out/$big"/*.png <<'PY'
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
ls -1 "$out" "$out/$big"
