#!/bin/bash
# Plays the video the storage journey uploaded, as a viewer on another site would: its link on the S3 server, in a
# page of hls.js served from another origin.
set -uo pipefail
root=$1 fixtures=$2
here=$(cd "$(dirname "$0")" && pwd)
export TORVANE_NODE_MODULES=${TORVANE_NODE_MODULES:?the npm packages for the browser check}
[ -f "$root/storage-link.txt" ] || { echo "no video was uploaded"; exit 1; }
want=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$fixtures/clip.mp4")
link=$(cat "$root/storage-link.txt")
echo "$link: in a browser with hls.js, from another origin"
node "$here/play_hls.mjs" "$fixtures/storage-10" "$link" "$want" 320 240 sound 4 || exit 1
[ -f "$root/storage-page-link.txt" ] || { echo "no page was uploaded"; exit 1; }
page=$(cat "$root/storage-page-link.txt")
echo "$page: the page from the bucket, embedded in a page of another origin, asking no other host"
node "$here/check_player_page.mjs" "$fixtures/storage-10" 原画 --page "$page" --only-origin
