#!/bin/bash
# Builds what the benchmarks need and prints their figures, one a line, each starting with its name.
# tools/bench.sh P7 (or P1, P8, P9, P10, several of them) prints those figures alone.
set -euo pipefail
. "$(dirname "$0")/setup.sh"
ensure_packages
build_windows >/dev/null
fetch_ffmpeg
make_fixtures
win=$torvane_build/win64
exe=$win/torvane.exe
echo "P5 $(stat -c %s "$exe") $(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name/ {print $3}' | sort | paste -sd, -)"
# P7's clip: a minute of 640x360 HEVC with AAC, as a phone records it, which "1.TS" converts. The noise stands for
# a camera's: without it x264 has little to do, and the run is too short to be CPU-bound.
clip=$win/fixtures/bench-hevc-60s.mp4
if [ ! -f "$clip" ]; then
  mkdir -p "$win/fixtures"
  ffmpeg -v error -y -f lavfi -i testsrc2=size=640x360:rate=30:duration=60,noise=alls=12:allf=t+u \
    -f lavfi -i sine=frequency=440:duration=60 \
    -c:v libx265 -tag:v hvc1 -x265-params log-level=error -pix_fmt yuv420p -c:a aac -ac 2 -shortest "$clip"
fi
# P7hdr's clip: the same made HDR as an iPhone records it (HLG, HEVC Main 10, BT.2020), which "1.TS" tone-maps.
hdr=$win/fixtures/bench-hlg-60s.mp4
if [ ! -f "$hdr" ]; then
  ffmpeg -v error -y -i "$clip" -c:a copy -vf \
    "zscale=tin=bt709:min=bt709:pin=bt709:rin=tv:t=linear:npl=100:p=bt709,format=gbrpf32le,zscale=p=bt2020:t=arib-std-b67:m=bt2020nc:r=tv,format=yuv420p10le" \
    -c:v libx265 -tag:v hvc1 -x265-params "log-level=error:colorprim=bt2020:transfer=arib-std-b67:colormatrix=bt2020nc" \
    -color_primaries bt2020 -color_trc arib-std-b67 -colorspace bt2020nc "$hdr.part.mp4"
  mv "$hdr.part.mp4" "$hdr"  # a failed conversion leaves no clip that is taken for a made one
fi
# P8's: 200 MB and more of H.264 and AAC that plays as it is (copied), a keyframe every 2 s as a phone's.
copy=$win/fixtures/bench-copy.mp4
if [ ! -f "$copy" ]; then
  ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=30:duration=120,noise=alls=20:allf=t+u \
    -f lavfi -i sine=frequency=440:duration=120 -c:v libx264 -preset ultrafast -crf 12 -g 60 -pix_fmt yuv420p \
    -c:a aac -shortest "$copy.part.mp4"
  mv "$copy.part.mp4" "$copy"
fi
# P10's: a second of a small video, copied 500 times.
[ -f "$win/fixtures/tiny.mp4" ] || ffmpeg -v error -y -f lavfi -i testsrc=size=64x64:rate=10:duration=1 \
  -c:v libx264 -pix_fmt yuv420p "$win/fixtures/tiny.mp4"
start_display
trap stop_display EXIT
start_wine
export TORVANE_EXE=$exe TORVANE_FAKE_FFMPEG=$win/tests/e2e/fake_ffmpeg.exe
windows() { winepath -w "$1" 2>/dev/null; }
wine "$win/bench/torvane_bench.exe" "$(windows "$win/bench/bare_window.exe")" "$(windows "$win/cache/ffmpeg")" \
  "$(windows "$win/fixtures")" "$@"
