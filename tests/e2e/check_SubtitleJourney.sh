#!/bin/bash
# Checks what the subtitle journey left: with and without 多码率输出 and through the batch, the master's renditions and
# their cues in hls.js in Debian's chromium (check_subtitles.mjs); the video still decodes through the master.
set -uo pipefail
root=$1 fixtures=$2
here=$(cd "$(dirname "$0")" && pwd)
export TORVANE_NODE_MODULES=${TORVANE_NODE_MODULES:?the npm packages for the browser check}
fail=0
duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$fixtures/subs/lesson.mp4")
for out in "$root/subtitles-out-single" "$root/subtitles-out-ladder" "$root/subtitles-batch-out/第1课"; do
  echo "$out"
  [ -f "$out/playlist.m3u8" ] || { echo "  no playlist"; fail=1; continue; }
  errors=$(ffmpeg -nostdin -v error -i "$out/playlist.m3u8" -map 0:v -f null - 2>&1) || { echo "  decode failed"; fail=1; }
  [ -z "$errors" ] || { echo "  decode printed: $errors"; fail=1; }
  first=$(ls "$out"/*000.ts "$out"/*/*000.ts 2>/dev/null | head -n 1)
  echo "  first video PTS by ffprobe: $(ffprobe -v error -select_streams v:0 -show_entries packet=pts -of csv=p=0 "$first" | tr -d ',' | grep . | sort -n | head -n 1)"
  node "$here/check_subtitles.mjs" "$out" "$fixtures/subs/cues.srt" "$duration" 4 || fail=1
done
exit $fail
