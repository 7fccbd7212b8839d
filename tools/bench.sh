#!/bin/bash
# Builds what the benchmarks need and prints their figures, one a line, each starting with its name.
# tools/bench.sh P7 (or P1, P8, P9, P10, P14, several of them) prints those figures alone.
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
# P11's and P12's: a minute of 1080p30 as a phone records it, H.264 at about 8 Mb/s with a keyframe every 1 to 2 s
# (the camera-like noise keeps the rate up), AAC sound.
phone=$win/fixtures/bench-phone-60s.mp4
if [ ! -f "$phone" ]; then
  ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=60,noise=alls=8:allf=t+u \
    -f lavfi -i sine=frequency=440:duration=60 -c:v libx264 -preset veryfast -b:v 8M -maxrate 9M -bufsize 16M \
    -g 60 -keyint_min 30 -pix_fmt yuv420p -c:a aac -b:a 128k -shortest "$phone.part.mp4"
  mv "$phone.part.mp4" "$phone"
fi
# P14's: that minute with a text subtitle stream, as an editor writes one.
subs=$win/fixtures/bench-phone-subs-60s.mp4
if [ ! -f "$subs" ]; then
  ffmpeg -v error -y -i "$phone" -i "$win/fixtures/subs/cues.srt" -map 0 -map 1 -c:v copy -c:a copy -c:s mov_text \
    -metadata:s:s:0 language=chi "$subs.part.mp4"
  mv "$subs.part.mp4" "$subs"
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
# P11: the time to the first frame in hls.js (its default settings) on a 2 Mb/s link with 150 ms of latency, with
# 多码率输出 and without; P11up: on a 40 Mb/s link with 20 ms, the time until the top rung plays. Medians of 5.
wanted() { [ $# -eq 0 ] && return 0; local f; for f in "${@:2}"; do [ "$f" = "$1" ] && return 0; done; return 1; }
if [ $# -eq 0 ] || wanted P11 "$@"; then
  export TORVANE_NODE_MODULES=$win/cache/node
  fetch_browser_deps >/dev/null
  tt=$WINEPREFIX/drive_c/tt
  want=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$phone")
  figure() {  # <name> <folder> <rungs> <json key> <play_ladder options...>
    local name=$1 dir=$2 rungs=$3 key=$4
    shift 4
    local runs=()
    for _ in 1 2 3 4 5; do
      runs+=("$(node "$torvane_root/tests/e2e/play_ladder.mjs" "$dir" playlist.m3u8 "$want" "$rungs" --json "$@" |
        grep '^{' | node -e "let s='';process.stdin.on('data',d=>s+=d).on('end',()=>{const v=JSON.parse(s)['$key'];console.log(v===null?'nan':(v/1000).toFixed(2))})")")
    done
    printf '%s\n' "${runs[@]}" | sort -g | awk -v n="$name" '{v[NR]=$1} END {printf "%s %s (%s-%s)\n", n, v[int((NR+1)/2)], v[1], v[NR]}'
  }
  figure P11 "$tt/bench-p11-ladder" "$(grep -c '^#EXT-X-STREAM-INF' "$tt/bench-p11-ladder/playlist.m3u8")" \
    firstFrameMs --link 2000:150 --first-frame
  figure P11single "$tt/bench-p11-single" 1 firstFrameMs --link 2000:150 --first-frame
  figure P11up "$tt/bench-p11-ladder" "$(grep -c '^#EXT-X-STREAM-INF' "$tt/bench-p11-ladder/playlist.m3u8")" \
    topMs --link 40000:20 --top
  # P11page: the same ladder through its page as the user's storage serves it (the page, the player's files, the
  # playlists and the first segment), to the first frame on the slow link; and the player's size as served.
  version=$(sed -n 's/^project(torvane VERSION \([0-9.]*\).*/\1/p' "$torvane_root/CMakeLists.txt")
  node "$torvane_root/bench/page_first_frame.mjs" "$tt/bench-p11-ladder" "$version"
fi
