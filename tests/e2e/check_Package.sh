#!/bin/bash
# What the unpacked 绿色版 made with the tests' ffmpeg beside it: a playlist that decodes whole and plays to its end
# in hls.js, as viewers see it.
set -uo pipefail
root=$1 fixtures=$2
here=$(cd "$(dirname "$0")" && pwd)
node_modules=${TORVANE_NODE_MODULES:?the npm packages for the browser check}
out=$root/package-out
want_dur=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$fixtures/clip.mp4")
[ -f "$out/playlist.m3u8" ] || { echo "$out/playlist.m3u8: missing"; exit 1; }
errors=$(ffmpeg -nostdin -v error -i "$out/playlist.m3u8" -map 0 -f null - 2>&1) || { echo "decode failed: $errors"; exit 1; }
[ -z "$errors" ] || { echo "decode printed: $errors"; exit 1; }
echo "$out: in a browser"
TORVANE_NODE_MODULES="$node_modules" node "$here/play_hls.mjs" "$out" playlist.m3u8 "$want_dur" 320 240
