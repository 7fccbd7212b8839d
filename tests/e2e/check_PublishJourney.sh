#!/bin/bash
# Plays what the publish journey made, as its viewers would, from the CDN on loopback: each published link
# (publish-link*.txt) in a page of hls.js from the CDN, and the player the link window copied, served as a page.
set -uo pipefail
root=$1 fixtures=$2
here=$(cd "$(dirname "$0")" && pwd)
export TORVANE_NODE_MODULES=${TORVANE_NODE_MODULES:?the npm packages for the browser check}
fail=0
[ -f "$root/publish-link.txt" ] || { echo "no link was published"; exit 1; }
want=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$fixtures/clip.mp4")
. "$here/hls_page.sh"
hls_page "$root"
for file in "$root"/publish-link*.txt; do
  link=$(cat "$file")
  base=${link%%/gh/*}
  play_link "$here" "$link" "$want" || fail=1
done
echo "the copied player, as a page"
node "$here/play_page.mjs" "$base/pages/player.html" "$want" 320 240 || fail=1
exit $fail
