#!/bin/bash
# Checks the HDR journey with Debian's ffmpeg: the tone-mapped HLG and PQ videos keep at least 70 % of the SDR
# original's mean saturation and a mean brightness within 15 % of it (signalstats' SATAVG and YAVG), are 8-bit
# and tagged BT.709 or untagged, and play to the end in a browser; the 10-bit SDR video plays too. (ffprobe lists
# a TS's streams twice, under its program and on their own: the first answer counts.)
set -uo pipefail
root=$1 fixtures=$2
here=$(cd "$(dirname "$0")" && pwd)
node_modules=${TORVANE_NODE_MODULES:?the npm packages for the browser check}
fail=0
stats() {
  ffmpeg -v error -i "$1" -vf signalstats,metadata=print:file=- -f null - 2>/dev/null |
    awk -F= '/SATAVG/ { s += $2; n++ } /YAVG/ { y += $2 } END { if (n) printf "%.2f %.2f\n", s / n, y / n }'
}
read -r sat0 y0 <<< "$(stats "$fixtures/sdr709.mp4")"
echo "SDR original: saturation $sat0, brightness $y0"
for kind in hlg pq high10; do
  out="$root/hdr-journey-out-$kind"
  list="$out/playlist.m3u8"
  [ -f "$list" ] || { echo "$kind: missing $list"; fail=1; continue; }
  format=$(ffprobe -v error -select_streams v:0 -show_entries stream=pix_fmt -of csv=p=0 "$out/${kind}000.ts" | grep . | head -n1)
  [ "$format" = yuv420p ] || { echo "$kind: pixel format $format"; fail=1; }
  if [ "$kind" != high10 ]; then
    read -r sat y <<< "$(stats "$list")"
    tags=$(ffprobe -v error -select_streams v:0 -show_entries stream=color_transfer,color_primaries,color_space \
      -of csv=p=0 "$out/${kind}000.ts" | grep . | head -n1)
    echo "$kind: saturation $sat ($(awk -v a="$sat" -v b="$sat0" 'BEGIN { printf "%.0f", 100 * a / b }') %)," \
      "brightness $y ($(awk -v a="$y" -v b="$y0" 'BEGIN { printf "%.0f", 100 * a / b }') %), colours $tags"
    awk -v a="$sat" -v b="$sat0" 'BEGIN { exit !(a >= 0.7 * b) }' || { echo "  washed out"; fail=1; }
    awk -v a="$y" -v b="$y0" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= 0.15 * b) }' ||
      { echo "  brightness off by more than 15 %"; fail=1; }
    case "$tags" in *bt2020*|*arib*|*smpte2084*) echo "  still tagged HDR"; fail=1 ;; esac
  fi
  want=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$fixtures/$kind.mp4")
  TORVANE_NODE_MODULES="$node_modules" node "$here/play_hls.mjs" "$out" playlist.m3u8 "$want" 320 240 sound 4 ||
    fail=1
done
exit $fail
