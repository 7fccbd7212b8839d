#!/bin/bash
# Plays each playlist the names journey made, in folders and of segments whose names code page 936 cannot hold,
# in a browser with hls.js; and checks that every segment it lists is there under its own name.
set -uo pipefail
root=$1 fixtures=$2
here=$(cd "$(dirname "$0")" && pwd)
node_modules=${TORVANE_NODE_MODULES:?the npm packages for the browser check}
fail=0
want=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$fixtures/clip.mp4")
found=0
while IFS= read -r -d '' list; do
  found=$((found + 1))
  out=$(dirname "$list")
  echo "$list"
  while read -r seg; do
    seg=${seg%$'\r'}
    [ -f "$out/$seg" ] || { echo "  missing segment $seg"; fail=1; }
  done < <(grep -v '^#' "$list" | grep -v '^$')
  TORVANE_NODE_MODULES="$node_modules" node "$here/play_hls.mjs" "$out" playlist.m3u8 "$want" 320 240 sound 4 ||
    fail=1
done < <(find "$root/names-journey" -name playlist.m3u8 -print0)
[ "$found" -eq 2 ] || { echo "$found playlists, not 2"; fail=1; }
exit $fail
