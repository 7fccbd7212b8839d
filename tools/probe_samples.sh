#!/bin/bash
# Makes the test videos and records what "ffmpeg -hide_banner -i <file>" prints about each, with the Windows
# ffmpeg 4.1 the tests run (under Wine) and with Debian's ffmpeg, into tests/unit/probe_samples/. The stream
# parser's unit tests read these files; run this again only to renew them.
set -euo pipefail
. "$(dirname "$0")/setup.sh"
ensure_packages
build_windows >/dev/null
fetch_ffmpeg
out=$torvane_root/tests/unit/probe_samples
work=$(mktemp -d)
trap 'rm -rf "$work"; stop_display' EXIT
make_media_fixtures "$work"
v="-f lavfi -i testsrc=duration=6:size=320x240:rate=25"
a="-f lavfi -i sine=frequency=440:duration=6"
# Beside the fixtures: what else the parser must read.
ffmpeg -v error -y $v $a -c:v libx264 -pix_fmt yuv420p -c:a aac -ac 2 -shortest "$work/clip.mp4"
ffmpeg -v error -y $a -c:a aac -ac 2 "$work/audio-only.mp4"
ffmpeg -v error -y $v -c:v libx264 -pix_fmt yuv420p "$work/video-only.mp4"
ffmpeg -v error -y $v $a -i "$work/cover.png" -map 0:v -map 1:a -map 2 -c:v:0 libx264 -pix_fmt yuv420p -c:a aac \
  -ac 2 -c:v:1 png -disposition:v:1 attached_pic -t 6 "$work/cover-png.mp4"
ffmpeg -v error -y -i "$work/video-only.mp4" -c copy -f h264 "$work/raw-h264.mp4"  # no container: Duration N/A
head -c $(($(stat -c %s "$work/video-only.mp4") / 2)) "$work/video-only.mp4" > "$work/no-moov.mp4"
head -c 3000 "$work/cut.mp4" > "$work/short-moov.mp4"
start_display
start_wine
mkdir -p "$out/ffmpeg-4.1" "$out/ffmpeg-5.1"
cd "$work"
for f in clip hevc ac3 rotated high10 vp9 cover cover-png cut audio-only video-only raw-h264 no-moov short-moov \
  sdr709 hlg pq; do
  wine "$torvane_build/win64/cache/ffmpeg/ffmpeg.exe" -hide_banner -i "$f.mp4" > "$out/ffmpeg-4.1/$f.txt" 2>&1 || true
  ffmpeg -hide_banner -i "$f.mp4" > "$out/ffmpeg-5.1/$f.txt" 2>&1 || true
done
echo "samples in $out"
