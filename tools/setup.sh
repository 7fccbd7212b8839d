#!/bin/bash
# Shared by run.sh, test.sh and bench.sh: installs what is missing (Debian packages only) and prepares the
# display and the Wine prefix.

torvane_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
torvane_build=$torvane_root/build

torvane_packages=(cmake make g++ googletest libgtest-dev g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 xvfb xauth x11-utils locales fonts-wqy-microhei ffmpeg imagemagick chromium git rclone
  clang-14 libclang-rt-14-dev nsis zip unzip)

ensure_packages() {
  local missing=()
  for p in "${torvane_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # npm may come with a Node.js installed from elsewhere; Debian's package only when there is none.
  command -v npm >/dev/null || missing+=(npm)
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
  if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf8$'; then
    sed -i 's/^# *zh_CN.UTF-8 UTF-8/zh_CN.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
  fi
}

build_windows() {
  cmake -S "$torvane_root" -B "$torvane_build/win64" -DCMAKE_BUILD_TYPE=Release -DTORVANE_WERROR=ON \
    -DCMAKE_TOOLCHAIN_FILE="$torvane_root/cmake/mingw-w64-x86_64.cmake" >/dev/null
  cmake --build "$torvane_build/win64" -j"$(nproc)"
}

build_native() {
  cmake -S "$torvane_root" -B "$torvane_build/native" -DCMAKE_BUILD_TYPE=Release -DTORVANE_WERROR=ON >/dev/null
  cmake --build "$torvane_build/native" -j"$(nproc)"
}

# The pure core's unit tests under AddressSanitizer and UndefinedBehaviorSanitizer.
build_sanitized() {
  cmake -S "$torvane_root" -B "$torvane_build/sanitized" -DCMAKE_BUILD_TYPE=Debug -DTORVANE_WERROR=ON \
    -DTORVANE_SANITIZE=ON >/dev/null
  cmake --build "$torvane_build/sanitized" -j"$(nproc)"
}

# The fuzz targets of the parsers of outside input: clang 14's libFuzzer, with both sanitizers.
build_fuzz() {
  cmake -S "$torvane_root" -B "$torvane_build/fuzz" -DCMAKE_BUILD_TYPE=Release -DTORVANE_WERROR=ON -DTORVANE_FUZZ=ON \
    -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
  cmake --build "$torvane_build/fuzz" -j"$(nproc)"
}

# The Windows ffmpeg 4.1 from the npm registry, kept in the build folder.
fetch_ffmpeg() {
  local cache=$torvane_build/win64/cache
  if [ ! -f "$cache/ffmpeg/ffmpeg.exe" ]; then
    mkdir -p "$cache/npm" "$cache/ffmpeg"
    (cd "$cache/npm" && npm pack --silent @ffmpeg-installer/win32-x64@4.1.0 >/dev/null &&
      tar xzf ffmpeg-installer-win32-x64-4.1.0.tgz && cp package/ffmpeg.exe "$cache/ffmpeg/ffmpeg.exe")
  fi
}

# What the browser check plays with, from the npm registry: playwright-core drives Debian's chromium (it downloads
# no browser of its own), hls.js plays the playlist; and the storage tests' S3 server.
fetch_browser_deps() {
  local node=$torvane_build/win64/cache/node
  if [ ! -d "$node/node_modules/hls.js" ] || [ ! -d "$node/node_modules/playwright-core" ] ||
    [ ! -d "$node/node_modules/s3rver" ]; then
    mkdir -p "$node"
    # s3rver: the S3 server on loopback that the storage uploads go to (it checks no V4 signature, only the key).
    (cd "$node" && npm install --silent --no-audit --no-fund --prefix . playwright-core@1 hls.js@1 s3rver@3.7.1 >/dev/null)
  fi
}

# Test videos made with Debian's ffmpeg: H.264 with a keyframe every 2 s, and AAC; and a quarter of an hour of
# the same at a low frame rate, long enough that a job takes a while.
make_fixtures() {
  local dir=$torvane_build/win64/fixtures
  mkdir -p "$dir"
  # Noise all but losslessly: segments far over the CDN's 20 MB, with a keyframe every second. (Lossless would be
  # the High 4:4:4 Predictive profile, which "1.TS" converts.)
  if [ ! -f "$dir/noise.mp4" ]; then
    ffmpeg -v error -y -f lavfi -i "nullsrc=s=640x480:d=6:r=25,geq=random(1)*255:128:128" -c:v libx264 -qp 1 -g 25 \
      -keyint_min 25 -sc_threshold 0 -pix_fmt yuv420p "$dir/noise.mp4"
  fi
  if [ ! -f "$dir/long.mp4" ]; then
    ffmpeg -v error -y -f lavfi -i testsrc=duration=900:size=320x240:rate=5 -f lavfi -i sine=frequency=440:duration=900 \
      -c:v libx264 -preset ultrafast -g 10 -keyint_min 10 -sc_threshold 0 -pix_fmt yuv420p -c:a aac -b:a 32k \
      -shortest "$dir/long.mp4"
  fi
  if [ ! -f "$dir/clip.mp4" ]; then
    ffmpeg -v error -y -f lavfi -i testsrc=duration=20:size=320x240:rate=25 -f lavfi -i sine=frequency=440:duration=20 \
      -c:v libx264 -g 50 -keyint_min 50 -sc_threshold 0 -pix_fmt yuv420p -c:a aac -b:a 64k -shortest "$dir/clip.mp4"
  fi
  # Segments of the clip as 2.切片 cuts it, at 4 s and at 10 s: what the storage tests upload (the re-cut has fewer).
  for t in 4 10; do
    if [ ! -f "$dir/storage-$t/playlist.m3u8" ]; then
      mkdir -p "$dir/storage-$t"
      ffmpeg -v error -y -i "$dir/clip.mp4" -c copy -bsf:v h264_mp4toannexb -f segment -segment_time "$t" \
        -segment_list "$dir/storage-$t/playlist.m3u8" "$dir/storage-$t/clip%03d.ts"
    fi
  done
  # The pictures a cut makes beside its playlist (a poster, a sheet of previews, a tile every 10 s): the storage
  # tests' page names them.
  if [ ! -f "$dir/storage-page/thumbs001.jpg" ]; then
    mkdir -p "$dir/storage-page"
    ffmpeg -v error -y -ss 2 -i "$dir/clip.mp4" -frames:v 1 "$dir/storage-page/poster.jpg"
    ffmpeg -v error -y -i "$dir/clip.mp4" -vf "fps=1/10,scale=160:120,tile=10x10" -frames:v 1 \
      "$dir/storage-page/thumbs001.jpg"
  fi
  # What a phone records for 多码率输出: 1080p at 30 frames and about 8 Mb/s, its keyframes 1.1 to 1.9 s apart
  # (every rung must cut where they are), and HEVC at 720p, which "1.TS" converts before the ladder is made.
  if [ ! -f "$dir/phone1080.mp4" ]; then
    ffmpeg -v error -y -f lavfi -i testsrc2=duration=12:size=1920x1080:rate=30 \
      -f lavfi -i sine=frequency=440:duration=12 -c:v libx264 -preset veryfast -b:v 8M -maxrate 9M -bufsize 16M \
      -g 90 -sc_threshold 0 -force_key_frames 0,1.2,2.9,4.1,5.5,7.4,8.6,10.1,11.3 -pix_fmt yuv420p \
      -c:a aac -b:a 128k -shortest "$dir/phone1080.mp4"
  fi
  # Long enough for a player to climb to the top rung on a fast link and, with what it holds ahead (30 s) not yet
  # reaching the end half way, come down when the link falls there.
  if [ ! -f "$dir/switch720.mp4" ]; then
    ffmpeg -v error -y -f lavfi -i testsrc2=duration=90:size=1280x720:rate=30 \
      -f lavfi -i sine=frequency=440:duration=90 -c:v libx264 -preset veryfast -b:v 4M -maxrate 5M -bufsize 8M \
      -g 60 -keyint_min 60 -sc_threshold 0 -pix_fmt yuv420p -c:a aac -b:a 128k -shortest "$dir/switch720.mp4"
  fi
  if [ ! -f "$dir/hevc720.mp4" ]; then
    ffmpeg -v error -y -f lavfi -i testsrc2=duration=8:size=1280x720:rate=30 -f lavfi -i sine=frequency=440:duration=8 \
      -c:v libx265 -preset ultrafast -tag:v hvc1 -x265-params log-level=error -b:v 4M -pix_fmt yuv420p \
      -c:a aac -b:a 128k -shortest "$dir/hevc720.mp4"
  fi
  make_media_fixtures "$dir"
  make_subtitle_fixtures "$dir/subs"
}

# A lesson with its subtitles as people get them: one timeline (cues.srt, UTF-8) saved as UTF-8 with Windows and
# Unix line ends mixed, as GBK, as UTF-16 LE with its mark and as ASS with styling, and inside the MP4 as a
# mov_text stream (Japanese). B-frames, so that the first frame's time in the TS is not ffmpeg's 1.4 s; a keyframe
# every 2 s, so that a cue from 3 s to 5.2 s spans the boundary of 4-second segments; a cue past the 12-s end.
make_subtitle_fixtures() {
  local dir=$1
  [ -f "$dir/lesson.mp4" ] && return
  mkdir -p "$dir"
  printf '1\r\n00:00:00,500 --> 00:00:02,000\r\n第一句：你好，世界\r\n\r\n2\n00:00:03,000 --> 00:00:05,200\n跨越切片边界的一句\n第二行\n\n3\r\n00:00:06,000 --> 00:00:07,500\r\n<b>粗体</b> 1 < 2 & 3\r\n\r\n4\n00:00:09,000 --> 00:00:11,000\n第四句\n\n5\n00:00:11,500 --> 00:00:20,000\n超出视频结尾的一句\n' \
    > "$dir/cues.srt"
  iconv -f UTF-8 -t GBK "$dir/cues.srt" > "$dir/cues.gbk.srt"
  { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$dir/cues.srt"; } > "$dir/cues.utf16.srt"
  cat > "$dir/cues.ass" <<'ASS'
[Script Info]
ScriptType: v4.00+

[V4+ Styles]
Format: Name, Fontname, Fontsize, PrimaryColour, Bold, Italic, Alignment
Style: Default,Microsoft YaHei,20,&H00FFFFFF,0,0,2

[Events]
Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text
Dialogue: 0,0:00:00.50,0:00:02.00,Default,,0,0,0,,{\c&H00FFFF&}第一句：你好，世界
Dialogue: 0,0:00:03.00,0:00:05.20,Default,,0,0,0,,跨越切片边界的一句\N第二行
Dialogue: 0,0:00:06.00,0:00:07.50,Default,,0,0,0,,{\b1}粗体{\b0} 1 < 2 & 3
Dialogue: 0,0:00:09.00,0:00:11.00,Default,,0,0,0,,{\pos(10,10)}第四句
Dialogue: 0,0:00:11.50,0:00:20.00,Default,,0,0,0,,超出视频结尾的一句
ASS
  ffmpeg -v error -y -f lavfi -i testsrc2=duration=12:size=640x360:rate=25 \
    -f lavfi -i sine=frequency=440:duration=12 -c:v libx264 -bf 3 -b:v 1500k -g 50 -keyint_min 50 \
    -sc_threshold 0 -pix_fmt yuv420p -c:a aac -b:a 64k -shortest "$dir/plain.mp4"
  # Inside, the last cue ends with the video: a stream that outlasts it would lengthen the MP4's duration.
  sed 's/00:00:20,000/00:00:12,000/' "$dir/cues.srt" > "$dir/inside.srt"
  ffmpeg -v error -y -i "$dir/plain.mp4" -i "$dir/inside.srt" -map 0 -map 1 -c:v copy -c:a copy -c:s mov_text \
    -metadata:s:s:0 language=jpn "$dir/lesson.mp4"
  rm "$dir/plain.mp4" "$dir/inside.srt"
}

# The kinds of MP4 people have besides H.264 with AAC, a few seconds each at 320x240 with a stereo tone.
make_media_fixtures() {
  local dir=$1 v="-f lavfi -i testsrc=duration=8:size=320x240:rate=25" a="-f lavfi -i sine=frequency=440:duration=8"
  local aac="-c:a aac -ac 2 -b:a 64k"
  [ -f "$dir/cover.png" ] || ffmpeg -v error -y -f lavfi -i testsrc=size=200x200:rate=1 -frames:v 1 "$dir/cover.png"
  # What phones record: HEVC, tagged hvc1 as Apple's players want it, with one keyframe in its 8 seconds.
  [ -f "$dir/hevc.mp4" ] || ffmpeg -v error -y $v $a -c:v libx265 -tag:v hvc1 -x265-params log-level=error \
    -pix_fmt yuv420p $aac -shortest "$dir/hevc.mp4"
  # The videos that are copied have a keyframe every 2 seconds, as a phone's have.
  [ -f "$dir/ac3.mp4" ] || ffmpeg -v error -y $v $a -c:v libx264 -g 50 -pix_fmt yuv420p -c:a ac3 -ac 6 -b:a 384k \
    -shortest "$dir/ac3.mp4"
  # A phone held upright: the picture is stored 320x240 and shown turned 90 degrees clockwise. Debian's ffmpeg
  # 5.1 writes the rotate tag counterclockwise, so 270 gives the display matrix (-90) a phone writes.
  if [ ! -f "$dir/rotated.mp4" ]; then
    ffmpeg -v error -y $v $a -c:v libx264 -pix_fmt yuv420p $aac -shortest "$dir/upright.mp4"
    ffmpeg -v error -y -i "$dir/upright.mp4" -c copy -metadata:s:v:0 rotate=270 "$dir/rotated.mp4"
    rm "$dir/upright.mp4"
  fi
  [ -f "$dir/high10.mp4" ] || ffmpeg -v error -y $v $a -c:v libx264 -pix_fmt yuv420p10le $aac -shortest \
    "$dir/high10.mp4"
  [ -f "$dir/vp9.mp4" ] || ffmpeg -v error -y $v $a -c:v libvpx-vp9 -pix_fmt yuv420p -b:v 300k -c:a libopus -ac 2 \
    -b:a 64k -shortest "$dir/vp9.mp4"
  [ -f "$dir/cover.mp4" ] || ffmpeg -v error -y $v $a -i "$dir/cover.png" -map 0:v -map 1:a -map 2 -c:v:0 libx264 \
    -g 50 -pix_fmt yuv420p $aac -c:v:1 mjpeg -disposition:v:1 attached_pic -t 8 "$dir/cover.mp4"
  # What phones record in HDR, made from an SDR original (BT.709, tagged) with the zimg library as a phone's
  # picture would be: HLG (iPhones) and PQ (HDR10 on Android), HEVC Main 10 with the colour tags phones write.
  [ -f "$dir/sdr709.mp4" ] || ffmpeg -v error -y -f lavfi -i testsrc2=duration=8:size=320x240:rate=25 $a \
    -c:v libx264 -g 50 -pix_fmt yuv420p -colorspace bt709 -color_primaries bt709 -color_trc bt709 -color_range tv \
    $aac -shortest "$dir/sdr709.mp4"
  local kind trc
  for kind in hlg pq; do
    trc=arib-std-b67
    [ $kind = pq ] && trc=smpte2084
    [ -f "$dir/$kind.mp4" ] || ffmpeg -v error -y -i "$dir/sdr709.mp4" -c:a copy -vf \
      "zscale=tin=bt709:min=bt709:pin=bt709:rin=tv:t=linear:npl=100,format=gbrpf32le,zscale=p=bt2020:t=$trc:m=bt2020nc:r=tv,format=yuv420p10le" \
      -c:v libx265 -tag:v hvc1 -x265-params "log-level=error:colorprim=bt2020:transfer=$trc:colormatrix=bt2020nc" \
      -color_primaries bt2020 -color_trc $trc -colorspace bt2020nc "$dir/$kind.mp4"
  done
  # Half of a 12-second file whose index is at the front: what a copy or a download that stopped leaves.
  if [ ! -f "$dir/cut.mp4" ]; then
    ffmpeg -v error -y -f lavfi -i testsrc=duration=12:size=320x240:rate=25 -f lavfi -i sine=frequency=440:duration=12 \
      -c:v libx264 -pix_fmt yuv420p -g 50 $aac -movflags +faststart -shortest "$dir/whole12.mp4"
    head -c $(($(stat -c %s "$dir/whole12.mp4") / 2)) "$dir/whole12.mp4" > "$dir/cut.mp4"
    rm "$dir/whole12.mp4"
  fi
}

# A few short MP4s of the kinds people have, for a newcomer to cut at once, one by one or as a batch (the
# subfolder is kept in the output).
make_samples() {
  local dir=$1 v a
  mkdir -p "$dir/第2周"
  a="-f lavfi -i sine=frequency=440:duration=10"
  v="-f lavfi -i testsrc2=duration=10:size=640x360:rate=25"
  [ -f "$dir/第1课.mp4" ] || ffmpeg -v error -y $v $a -c:v libx264 -g 50 -pix_fmt yuv420p -c:a aac -shortest \
    "$dir/第1课.mp4"
  [ -f "$dir/第2周/第2课.mp4" ] || ffmpeg -v error -y $v $a -c:v libx264 -g 50 -pix_fmt yuv420p -c:a aac -shortest \
    "$dir/第2周/第2课.mp4"
  [ -f "$dir/第2周/第3课 手机.mp4" ] || ffmpeg -v error -y $v $a -c:v libx265 -tag:v hvc1 \
    -x265-params log-level=error -pix_fmt yuv420p -c:a aac -shortest "$dir/第2周/第3课 手机.mp4"
}

# Xvfb on a free display (1280x1024 unless a size is given), and a private Wine prefix under the build folder,
# made anew. The display must exist before the prefix's first Wine process, or every later window fails.
start_display() {
  export LC_ALL=zh_CN.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  local n=91 size=${1:-1280x1024}
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
  torvane_xvfb=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
}

start_wine() {
  export WINEPREFIX=$torvane_build/wineprefix
  rm -rf "$WINEPREFIX" "$WINEPREFIX"-dpi*
  wineboot -i >/dev/null 2>&1
  wineserver -w
  # Without a window manager Wine draws the frames and title bars itself.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  # A program that crashes (Wine's own ones too) leaves its backtrace in the test's log, instead of a dialog
  # that nobody closes and that keeps the run waiting.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  wineserver -w
}

stop_display() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
  [ -n "${torvane_xvfb:-}" ] && kill "$torvane_xvfb" 2>/dev/null || true
}
