#!/bin/bash
# Plays what the batch published, from the CDN on loopback, as viewers do: each link in a page of hls.js from the
# CDN, and each video of the saved series page, chosen by its number after "#".
set -uo pipefail
root=$1 fixtures=$2
here=$(cd "$(dirname "$0")" && pwd)
export TORVANE_NODE_MODULES=${TORVANE_NODE_MODULES:?the npm packages for the browser check}
fail=0
[ -f "$root/batch-publish-links.txt" ] || { echo "no links were published"; exit 1; }
want=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$fixtures/clip.mp4")
. "$here/hls_page.sh"
hls_page "$root"
n=0
while read -r link; do
  [ -n "$link" ] || continue
  base=${link%%/gh/*}
  play_link "$here" "$link" "$want" || fail=1
  echo "the series page, video $n"
  node "$here/play_page.mjs" "$base/pages/series.html#$n" "$want" 320 240 || fail=1
  n=$((n + 1))
done < "$root/batch-publish-links.txt"
[ "$n" -eq 3 ] || { echo "$n links, not 3"; fail=1; }
exit $fail
