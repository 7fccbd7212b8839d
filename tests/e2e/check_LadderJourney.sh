#!/bin/bash
# Checks what the ladder journey made: each master playlist against its files (check_ladder.mjs), then plays it in
# hls.js to the end; the 90-s clip also with the link falling from fast to slow half way.
set -uo pipefail
root=$1 fixtures=$2
here=$(cd "$(dirname "$0")" && pwd)
export TORVANE_NODE_MODULES=${TORVANE_NODE_MODULES:?the npm packages for the browser check}
fail=0
duration() { ffprobe -v error -show_entries format=duration -of csv=p=0 "$fixtures/$1.mp4"; }
# <folder of outputs> <kind and rungs> ...: each kind's master in <folder><kind> checked and played.
check() {
  local prefix=$1 row kind rungs out
  shift
  for row in "$@"; do
    kind=${row% *} rungs=${row#* } out="$prefix$kind"
    echo "$out"
    node "$here/check_ladder.mjs" "$out" playlist.m3u8 "$kind" "$fixtures/$kind.mp4" "$rungs" || { fail=1; continue; }
    node "$here/play_ladder.mjs" "$out" playlist.m3u8 "$(duration "$kind")" "$rungs" --rate 2 || fail=1
  done
}
check "$root/ladder-out-" "phone1080 4" "hevc720 3" "clip 1" "switch720 3"
echo "$root/ladder-out-switch720: the link falls from 40 to 0.6 Mb/s half way (hls.js holding 8 s ahead)"
node "$here/play_ladder.mjs" "$root/ladder-out-switch720" playlist.m3u8 "$(duration switch720)" 3 --link 40000:20 \
  --drop-at-half 600 --rate 2 --buffer 8 || fail=1
# The batch's, cut in one pass each.
check "$root/ladder-batch-out/" "phone1080 4" "hevc720 3" "hlg 1"
# What viewers get beside each master: the poster, the previews and the page; and the page itself in a browser,
# embedded from another origin.
for kind in phone1080 hevc720 clip switch720; do
  echo "$root/ladder-out-$kind: poster, previews, page"
  node "$here/check_viewer_files.mjs" "$root/ladder-out-$kind" playlist.m3u8 "$kind" || fail=1
done
for kind in phone1080 hevc720 hlg; do
  echo "$root/ladder-batch-out/$kind: poster, previews, page"
  node "$here/check_viewer_files.mjs" "$root/ladder-batch-out/$kind" playlist.m3u8 - || fail=1
done
echo "$root/ladder-batch-out/phone1080/index.html: in a browser"
node "$here/check_player_page.mjs" "$root/ladder-batch-out/phone1080" 234P,432P,720P,1080P || fail=1
exit $fail
