#!/bin/bash
# The speed of a 1080p HLG conversion with the bundled ffmpeg 4.1 under Wine, in × real time (the clip's seconds
# over the run's): the float chain tone-mapping every frame, the table Torvane makes once, and no tone mapping
# (the conversion alone), each the median of 3 runs with the range. Needs tools/setup.sh's build (the Windows
# ffmpeg in build/win64/cache). Usage: bench/tonemap_1080p.sh [seconds of video]
set -euo pipefail
. "$(dirname "$0")/../tools/setup.sh"
secs=${1:-10}
ffmpeg_exe=$torvane_build/win64/cache/ffmpeg/ffmpeg.exe
[ -f "$ffmpeg_exe" ] || { echo "no $ffmpeg_exe: run tools/test.sh or tools/bench.sh first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"; stop_display' EXIT
start_display
export WINEPREFIX=$work/prefix
wineboot -i >/dev/null 2>&1
wineserver -w
# A phone's HLG as an iPhone records it: HEVC Main 10, BT.2020, from a camera-like picture.
ffmpeg -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=$secs,noise=alls=12:allf=t+u" \
  -f lavfi -i "sine=frequency=440:duration=$secs" -vf \
  "zscale=tin=bt709:min=bt709:pin=bt709:rin=tv:t=linear:npl=100:p=bt709,format=gbrpf32le,zscale=p=bt2020:t=arib-std-b67:m=bt2020nc:r=tv,format=yuv420p10le" \
  -c:v libx265 -tag:v hvc1 -x265-params "log-level=error:colorprim=bt2020:transfer=arib-std-b67:colormatrix=bt2020nc" \
  -color_primaries bt2020 -color_trc arib-std-b67 -colorspace bt2020nc -c:a aac -shortest "$work/hlg.mp4"
# The table, as Torvane makes it (level 6), converted to .cube with the same layout.
wine "$ffmpeg_exe" -v error -y -f lavfi -i haldclutsrc=level=6 -vf "format=gbrp16le,zscale=tin=arib-std-b67:pin=bt2020:rin=full:t=linear:p=bt2020:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=mobius:desat=0,zscale=t=bt709:r=full,format=rgb48le" \
  -frames:v 1 -f rawvideo -pix_fmt rgb48le "$(winepath -w "$work/hald.raw")" 2>/dev/null
python3 - "$work/hald.raw" "$work/table.cube" <<'PY'
import struct, sys
d = open(sys.argv[1], 'rb').read()
v = struct.unpack('<%dH' % (len(d) // 2), d)
lines = ['LUT_3D_SIZE 36'] + ['%.5f %.5f %.5f' % (v[3*i] / 65535, v[3*i+1] / 65535, v[3*i+2] / 65535) for i in range(36 ** 3)]
open(sys.argv[2], 'w').write('\n'.join(lines) + '\n')
PY
x264="-vcodec libx264 -preset veryfast -crf 21 -profile:v high -pix_fmt yuv420p -maxrate 13450k -bufsize 13450k"
table=$(winepath -w "$work/table.cube" 2>/dev/null | sed 's|\\|/|g; s|:|\\\\:|')
declare -A chains=(
  [float]="-vf zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=mobius:desat=0,zscale=t=bt709:m=bt709:r=tv,format=yuv420p"
  [table]="-vf zscale=r=full,format=gbrp,lut3d=file=$table:interp=tetrahedral,zscale=m=bt709:r=tv,format=yuv420p"
  [none]=""
)
for name in float table none; do
  times=()
  for _ in 1 2 3; do
    start=$(date +%s.%N)
    # shellcheck disable=SC2086
    wine "$ffmpeg_exe" -v error -y -i "$(winepath -w "$work/hlg.mp4" 2>/dev/null)" $x264 ${chains[$name]} \
      -acodec copy -f mpegts "$(winepath -w "$work/out.ts" 2>/dev/null)" 2>/dev/null
    end=$(date +%s.%N)
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')")
  done
  sorted=($(printf '%s\n' "${times[@]}" | sort -g))
  awk -v n="$name" -v s="$secs" -v m="${sorted[1]}" -v lo="${sorted[2]}" -v hi="${sorted[0]}" \
    'BEGIN { printf "P7hdr1080 %s %.2fx (%.2f-%.2f) real time\n", n, s / m, s / lo, s / hi }'
done
