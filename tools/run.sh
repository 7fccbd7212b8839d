#!/bin/bash
# Installs what is missing, builds Torvane and starts it under Wine. Without a display it starts Xvfb, waits
# for the main window and saves a screenshot to build/torvane.png. TORVANE_DPI=144 (or 120, 192 ...) shows it
# at that display scale, in a Wine prefix of its own whose LogPixels gives that DPI (build/torvane-144.png).
# For a first start that works at once, the Windows ffmpeg the tests use goes beside torvane.exe (which finds it
# there), and build/app/samples holds a few sample MP4s (made with Debian's ffmpeg) to cut one by one or as a
# batch.
set -euo pipefail
. "$(dirname "$0")/setup.sh"
ensure_packages
build_windows
export LC_ALL=zh_CN.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
dpi=${TORVANE_DPI:-96}
export WINEPREFIX=$torvane_build/wineprefix-run
shot=$torvane_build/torvane.png
if [ "$dpi" != 96 ]; then
  WINEPREFIX+="-dpi$dpi"
  shot=$torvane_build/torvane-$dpi.png
fi
fetch_ffmpeg
mkdir -p "$torvane_build/app"
cp "$torvane_build/win64/torvane.exe" "$torvane_build/app/"
cp -n "$torvane_build/win64/cache/ffmpeg/ffmpeg.exe" "$torvane_build/app/" 2>/dev/null || true
make_samples "$torvane_build/app/samples"
# A new prefix takes the DPI before its first program starts.
new_prefix() {
  wineboot -i >/dev/null 2>&1
  wineserver -w
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  wineserver -w
}
if [ -n "${DISPLAY:-}" ]; then
  [ -d "$WINEPREFIX" ] || new_prefix
  exec wine "$torvane_build/app/torvane.exe"
fi
start_display "$((1280 * dpi / 96))x$((1024 * dpi / 96))"
trap stop_display EXIT
[ -d "$WINEPREFIX" ] || new_prefix
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wineserver -w
wine "$torvane_build/app/torvane.exe" &
# The window's place once it has settled: Torvane sizes and centres it for the DPI after it first appears, and
# paints it after that, so the geometry is taken from the mapped window when two readings agree.
settled_geometry() {
  local id
  id=$(xwininfo -root -tree 2>/dev/null | grep '"Torvane"' | awk '{print $1}' | head -n1)
  [ -n "$id" ] || return 0
  xwininfo -id "$id" 2>/dev/null | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} /Map State:/ {m=$3}
    END {if (m == "IsViewable" && w > 100 && h > 100) printf "%dx%d+%d+%d\n", w, h, x, y}'
}
geometry="" last=""
for _ in $(seq 150); do
  geometry=$(settled_geometry)
  [ -n "$geometry" ] && [ "$geometry" = "$last" ] && break
  last=$geometry
  sleep 0.3
done
sleep 1
import -window root -crop "$geometry" +repage "$shot"
echo "Torvane is running headless; its window is in $shot"
