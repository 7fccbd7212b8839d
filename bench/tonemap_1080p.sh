#!/bin/bash
# The speed of a 1080p HLG conversion with the bundled ffmpeg 4.1 under Wine, in × real time (the clip's seconds
# over the run's): the float chain tone-mapping every frame, the chain's table applied to every pixel (as Torvane
# did before), Torvane's table of the planes at the colour planes' size with the luma from the grey curve (what it
# runs), and no tone mapping (the conversion alone), each the median of 3 runs with the range. Needs tools/setup.sh's build (the Windows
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
# And Torvane's form of it (CubeFromHald): per colour, BT.709's Cr, the luma beyond the grey curve and Cb as 8-bit
# code values; and the grey curve as lutyuv's expression (LumaCurve).
python3 - "$work/hald.raw" "$work/table.cube" "$work/planes.cube" "$work/curve.txt" <<'PY'
import struct, sys
d = open(sys.argv[1], 'rb').read()
v = struct.unpack('<%dH' % (len(d) // 2), d)
out = [[v[3*i+c] / 65535 for c in range(3)] for i in range(36 ** 3)]
open(sys.argv[2], 'w').write('\n'.join(['LUT_3D_SIZE 36'] + ['%.5f %.5f %.5f' % tuple(r) for r in out]) + '\n')
luma = lambda r: 0.2126 * r[0] + 0.7152 * r[1] + 0.0722 * r[2]
grey = [luma(out[i + i * 36 + i * 1296]) for i in range(36)]
def curve(x):
    k = min(int(x * 35), 34)
    return grey[k] + (grey[k + 1] - grey[k]) * (x * 35 - k)
code = lambda c: '%.5f' % min(max((c + 0.5) / 255, 0), 1)
lines = ['LUT_3D_SIZE 36']
for i, r in enumerate(out):
    y = luma(r)
    x = (0.2627 * (i % 36) + 0.6780 * (i // 36 % 36) + 0.0593 * (i // 1296)) / 35
    lines.append(' '.join(code(c) for c in (128 + 224 * (r[0] - y) / 1.5748, 128 + 219 * (y - curve(x)),
                                            128 + 224 * (r[2] - y) / 1.8556)))
open(sys.argv[3], 'w').write('\n'.join(lines) + '\n')
body = '%.5f+%.5f*ld(0)' % (grey[0], (grey[1] - grey[0]) * 35)
for k in range(1, 35):
    change = (grey[k + 1] - 2 * grey[k] + grey[k - 1]) * 35
    if abs(change) >= 1e-5:
        body += '%+.5f*max(ld(0)-%.5f,0)' % (change, k / 35)
open(sys.argv[4], 'w').write('st(0,clip((val-minval)/(maxval-minval),0,1));minval+(maxval-minval)*(' + body + ')')
PY
curve=$(cat "$work/curve.txt")
x264="-vcodec libx264 -preset veryfast -crf 21 -profile:v high -pix_fmt yuv420p -maxrate 13450k -bufsize 13450k"
table=$(winepath -w "$work/table.cube" 2>/dev/null | sed 's|\\|/|g; s|:|\\\\:|')
declare -A chains=(
  [float]="-vf zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=mobius:desat=0,zscale=t=bt709:m=bt709:r=tv,format=yuv420p"
  [table]="-vf zscale=r=full,format=gbrp,lut3d=file=$table:interp=tetrahedral,zscale=m=bt709:r=tv,format=yuv420p"
  [none]=""
)
planes=$(winepath -w "$work/planes.cube" 2>/dev/null | sed 's|\\|/|g; s|:|\\\\:|')
# Torvane's graph (ToneMapLutGraph): the table at half size for the colour planes and the luma's correction, the
# grey curve at full size for the luma; passed whole, as it holds no blank.
half="split[tmfull][tmhalf];[tmfull]lutyuv=y='$curve',extractplanes=y,format=gray[tmy];\
[tmhalf]scale=iw/2:ih/2,format=yuv444p16le,zscale=r=full,format=gbrp,\
lut3d=file=$planes:interp=tetrahedral,extractplanes=r+g+b[tmv][tmd][tmu];\
[tmd]scale=iw*2:ih*2:flags=bilinear:in_range=pc:out_range=pc[tmdiff];\
[tmy][tmdiff]blend=all_mode=grainmerge[tmluma];[tmluma][tmu][tmv]mergeplanes=0x001020:yuv420p"
chains[half]="-vf $half"
for name in float table half none; do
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
