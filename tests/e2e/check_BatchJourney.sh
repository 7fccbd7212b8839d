#!/bin/bash
# Plays what the batch journey cut in one pass, in a browser with hls.js: the copied clip and the converted HEVC
# video and the tone-mapped HLG one, each to its end with sound; and checks the playlists' form as "2.切片" makes it.
set -uo pipefail
root=$1 fixtures=$2
here=$(cd "$(dirname "$0")" && pwd)
node_modules=${TORVANE_NODE_MODULES:?the npm packages for the browser check}
fail=0
for row in "clip clip" "week 2/hevc hevc" "week 2/hlg hlg"; do
  out="$root/batch-journey-out/${row% *}"
  kind=${row##* }
  list="$out/playlist.m3u8"
  echo "$list"
  [ -f "$list" ] || { echo "  missing"; fail=1; continue; }
  [ "$(grep -v '^$' "$list" | tail -n1 | tr -d '\r')" = "#EXT-X-ENDLIST" ] || { echo "  no #EXT-X-ENDLIST"; fail=1; }
  target=$(grep '^#EXT-X-TARGETDURATION:' "$list" | cut -d: -f2 | tr -d '\r')
  grep '^#EXTINF:' "$list" | cut -d: -f2 | cut -d, -f1 | while read -r d; do
    awk -v d="$d" -v t="$target" 'BEGIN { exit !(int(d + 0.5) <= t) }' || echo "  EXTINF $d over target $target"
  done | grep . && fail=1
  grep -v '^#' "$list" | grep -v '^$' | grep -qvE "^${kind}[0-9]{3}\.ts" && { echo "  a segment of another name"; fail=1; }
  want=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$fixtures/$kind.mp4")
  TORVANE_NODE_MODULES="$node_modules" node "$here/play_hls.mjs" "$out" playlist.m3u8 "$want" 320 240 sound 4 || fail=1
done
exit $fail
