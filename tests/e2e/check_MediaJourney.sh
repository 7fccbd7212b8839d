#!/bin/bash
# Checks what the media journey made of each kind of MP4 with Debian's tools: a TS of H.264 (8-bit 4:2:0, a
# profile every player takes) and AAC, nothing else in it; the picture turned where the MP4 says so; segments of
# the interval where the video was converted; and each playlist played to its end in a browser, with sound.
set -uo pipefail
root=$1 fixtures=$2
here=$(cd "$(dirname "$0")" && pwd)
node_modules=${TORVANE_NODE_MODULES:?the npm packages for the browser check}
fail=0
probe() { ffprobe -v error -select_streams "$2" -show_entries "stream=$3" -of csv=p=0 "$1" | head -n1; }
# kind, shown width x height, whether the video was converted
for row in "hevc 320 240 converted" "ac3 320 240 copied" "rotated 240 320 converted" "high10 320 240 converted" \
           "vp9 320 240 converted" "cover 320 240 copied" "clip 320 240 copied"; do
  read -r kind width height how <<< "$row"
  ts="$root/media-journey-$kind/$kind.ts"
  out="$root/media-journey-out-$kind"
  echo "$kind ($how)"
  [ -f "$ts" ] || { echo "  missing: $ts"; fail=1; continue; }
  # ffprobe lists a TS's streams twice, under its program and on their own: once each, by index.
  streams=$(ffprobe -v error -show_entries stream=index,codec_name -of csv=p=0 "$ts" | grep . | sort -u | cut -d, -f2 |
    tr '\n' ' ')
  [ "$streams" = "h264 aac " ] || { echo "  streams: $streams"; fail=1; }
  profile=$(probe "$ts" v:0 profile)
  format=$(probe "$ts" v:0 pix_fmt)
  size="$(probe "$ts" v:0 width)x$(probe "$ts" v:0 height)"
  echo "  TS: $streams, $profile, $format, $size"
  case "$profile" in High|Main|Baseline|"Constrained Baseline") ;; *) echo "  profile $profile"; fail=1 ;; esac
  [ "$format" = yuv420p ] || { echo "  pixel format $format"; fail=1; }
  [ "$size" = "${width}x${height}" ] || { echo "  size $size, not ${width}x${height}"; fail=1; }
  list="$out/playlist.m3u8"
  [ -f "$list" ] || { echo "  missing: $list"; fail=1; continue; }
  durations=$(grep '^#EXTINF:' "$list" | cut -d: -f2 | cut -d, -f1 | tr '\n' ' ')
  echo "  segments: $durations"
  if [ "$how" = converted ]; then
    # A keyframe every interval (4 s): every segment but the last lasts the interval.
    echo "$durations" | awk '{ for (i = 1; i < NF; i++) if ($i < 3.9 || $i > 4.1) bad = 1; exit bad }' ||
      { echo "  uneven segments"; fail=1; }
  fi
  want=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$fixtures/$kind.mp4")
  TORVANE_NODE_MODULES="$node_modules" node "$here/play_hls.mjs" "$out" playlist.m3u8 "$want" "$width" "$height" \
    sound 4 || fail=1
done
exit $fail
