#!/bin/bash
# Checks the long journey's playlist with Debian's ffprobe: it covers the whole clip.
set -uo pipefail
root=$1 fixtures=$2
list="$root/long-journey-out/playlist.m3u8"
[ -f "$list" ] || { echo "missing: $list"; exit 1; }
want=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$fixtures/long.mp4")
got=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$list")
echo "$list: ${got}s (mp4 ${want}s)"
awk -v a="$got" -v b="$want" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= 0.5) }' ||
  { echo "  the playlist does not cover the clip"; exit 1; }
