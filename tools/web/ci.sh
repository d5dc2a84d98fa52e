#!/usr/bin/env bash
# The browser build's checks: build it, play it under node against the native program (same
# seed, fresh data dirs: the same report and state hash; a native recording replays in it to the
# native hash and the other way round; a bad command line or data file gets the same error), its
# download size (and the music's, fetched after the start), then the page in headless Chromium.
# Usage: tools/web/ci.sh [native-build-dir]   (the native program must be built there)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
native=${1:-$root/build}/cannonclimb
web=$root/build-web
bash "$root/tools/web.sh" build "$web"
python3 "$root/tools/web/crosscheck.py" "$native" "$web/web/cannonclimb-node.js" \
  --frames "${CC_WEB_FRAMES:-6000}" --seeds "${CC_WEB_SEEDS:-3}" --replay --speed
size=$(for f in cannonclimb.wasm cannonclimb.js cannonclimb.data index.html; do
  gzip -9 -c "$web/web/$f" | wc -c; done | awk '{s += $1} END {print s}')
echo "web download: $size bytes gzip (at most 2 MB)"
late=$(find "$web/web/late" -type f -exec cat {} + | wc -c)
echo "music, fetched after the start: $late bytes"
if [ "$size" -gt 2097152 ]; then echo "size: 0 passed, 1 failed"; exit 1; fi
python3 "$root/tools/web/smoke.py" "$web/web"
