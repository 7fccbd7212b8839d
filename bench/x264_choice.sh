#!/bin/bash
# How the x264 preset and CRF of a conversion were chosen: each preset x CRF encodes the same clips with
# Debian's ffmpeg, and prints its speed (frames per second of encoding, median of 3 runs with the range), the
# bitrate it needed, and its SSIM against the source. Usage: bench/x264_choice.sh [seconds per clip]
set -euo pipefail
secs=${1:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Two sources of 1280x720 at 30 fps that x264 finds hard in different ways: a zoom into fine detail, and
# synthetic motion with text and gradients.
# Kept raw, so that decoding the source costs the encoder nothing.
ffmpeg -v error -y -f lavfi -i "mandelbrot=size=1280x720:rate=30" -t "$secs" -pix_fmt yuv420p "$work/zoom.y4m"
ffmpeg -v error -y -f lavfi -i "testsrc2=size=1280x720:rate=30" -t "$secs" -pix_fmt yuv420p "$work/motion.y4m"
frames=$((secs * 30))
printf "%-10s %-8s %4s %16s %10s %8s\n" clip preset crf "fps (range)" kb/s SSIM
for clip in zoom motion; do
  for preset in ultrafast superfast veryfast faster fast medium; do
    for crf in 20 21 23 26; do
      out="$work/$clip-$preset-$crf.mp4"
      times=()
      for _ in 1 2 3; do
        start=$(date +%s.%N)
        ffmpeg -v error -y -i "$work/$clip.y4m" -c:v libx264 -preset "$preset" -crf "$crf" -profile:v high \
          -pix_fmt yuv420p "$out"
        end=$(date +%s.%N)
        times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')")
      done
      sorted=($(printf '%s\n' "${times[@]}" | sort -g))
      fps=$(awk -v f="$frames" -v t="${sorted[1]}" 'BEGIN { print f / t }')
      lo=$(awk -v f="$frames" -v t="${sorted[2]}" 'BEGIN { print f / t }')
      hi=$(awk -v f="$frames" -v t="${sorted[0]}" 'BEGIN { print f / t }')
      kbps=$(awk -v b="$(stat -c %s "$out")" -v s="$secs" 'BEGIN { print b * 8 / 1000 / s }')
      ssim=$(ffmpeg -v info -i "$out" -i "$work/$clip.y4m" -lavfi ssim -f null - 2>&1 | sed -n 's/.*All:\([0-9.]*\).*/\1/p')
      printf "%-10s %-8s %4s %6.1f (%.0f-%.0f) %10.0f %8s\n" "$clip" "$preset" "$crf" "$fps" "$lo" "$hi" "$kbps" "$ssim"
    done
  done
done
