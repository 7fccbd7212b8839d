#!/bin/bash
# Runs the Windows test driver under Wine with the run's display, prefix and locale (tools/test.sh sets them
# up), then, for a journey with real ffmpeg, checks the files it left with Debian's ffprobe and ffmpeg.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check="" dpi="" cdn="" s3="" small_disk="" package=""
while [ $# -gt 0 ]; do
  case "$1" in
    --check) check=$2; shift 2 ;;
    --dpi) dpi=$2; shift 2 ;;
    --cdn) cdn=1; shift ;;
    --s3) s3=1; shift ;;
    --small-disk) small_disk=1; shift ;;
    --package) package=1; shift ;;
    *) break ;;
  esac
done

: "${WINEPREFIX:?run through tools/test.sh, which prepares Xvfb and the Wine prefix}"
: "${DISPLAY:?no display}"
export LC_ALL=zh_CN.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export TORVANE_REAL_FFMPEG="$TORVANE_BUILD/cache/ffmpeg"
export TORVANE_FIXTURES="$TORVANE_BUILD/fixtures"
export TORVANE_NODE_MODULES="$TORVANE_BUILD/cache/node"

# On the way out, whatever happened: Wine's own processes (services, and a debugger after a crash) hold the
# output that ctest reads, and ctest waits for its end; so the prefix's session ends here, on its own when it
# does, else ended. The CDN server and a display of this group's own go too.
cdn_server="" s3_server="" torvane_xvfb=""
finish() {
  # Linux programs the git relay started for a relay that was ended before them (their shells' pids in
  # git-relay-*.pid): they hold this output too.
  find "$WINEPREFIX/drive_c" -name 'git-relay-*.pid' 2>/dev/null | while read -r file; do
    pid=$(cat "$file" 2>/dev/null) || continue
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      echo "a program the git relay started was still running; ending it: $(ps -o args= --ppid "$pid" | head -n 1)" >&2
      pkill -KILL -P "$pid" 2>/dev/null || true
      kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -f "$file"
  done
  if ! timeout 60 wineserver -w; then
    echo "Wine processes were still there a minute after the tests; ending them" >&2
    wineserver -k 2>/dev/null || true
  fi
  [ -z "$cdn_server" ] || kill "$cdn_server" 2>/dev/null || true
  [ -z "$s3_server" ] || kill "$s3_server" 2>/dev/null || true
  if [ -n "$small_disk" ] && mountpoint -q "$small_disk"; then umount "$small_disk" || true; fi
  [ -z "$torvane_xvfb" ] || kill "$torvane_xvfb" 2>/dev/null || true
}
trap finish EXIT

# A display scale: a screen as many pixels larger as a display of that scale has, and a copy of the prefix
# whose LogPixels gives the DPI, set before any of its programs starts (and after the screen exists).
if [ -n "$dpi" ]; then
  . "$here/../../tools/setup.sh"
  start_display "$((1280 * dpi / 96))x$((1024 * dpi / 96))"
  base=$WINEPREFIX
  export WINEPREFIX="$base-dpi$dpi"
  WINEPREFIX=$base wineserver -w  # the base prefix's registry is written out once its server has gone
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  # Without the tests' scratch folder, which earlier groups have filled.
  (cd "$base" && tar cf - --exclude=./drive_c/tt .) | (cd "$WINEPREFIX" && tar xf -)
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  wineserver -w
fi

# The CDN, on 127.0.0.1, serving the repositories and pages the tests make under C:\tt\cdn.
if [ -n "$cdn" ]; then
  tt="$WINEPREFIX/drive_c/tt"
  mkdir -p "$tt/cdn"
  rm -f "$tt/cdn-port.txt"
  node "$here/cdn_server.mjs" "$tt/cdn" "$tt/cdn-port.txt" &
  cdn_server=$!
  for _ in $(seq 100); do [ -s "$tt/cdn-port.txt" ] && break; sleep 0.1; done
fi

# The S3 server on 127.0.0.1 the storage uploads go to (s3_server.mjs), its files and controls under C:\tt.
if [ -n "$s3" ]; then
  tt="$WINEPREFIX/drive_c/tt"
  mkdir -p "$tt"
  rm -rf "$tt/s3" "$tt"/s3-*.txt
  node "$here/s3_server.mjs" "$tt" &
  s3_server=$!
  for _ in $(seq 100); do [ -s "$tt/s3-port.txt" ] && break; sleep 0.1; done
fi

# A disk of 4 MB that the tests fill up; only root can mount one, and without it the tests are skipped.
if [ -n "$small_disk" ]; then
  small_disk="$WINEPREFIX/drive_c/tt/small-disk"
  mkdir -p "$small_disk"
  mountpoint -q "$small_disk" || mount -t tmpfs -o size=4m tmpfs "$small_disk" ||
    echo "no small disk could be mounted (not root?): its tests are skipped" >&2
fi

# What a Windows user downloads (tools/package.sh made it): the zip unpacked three times, into folders named with
# spaces and CJK (and an emoji), and the installer, for the driver's Package tests.
if [ -n "$package" ]; then
  dist=$TORVANE_BUILD/../dist
  zip=$(ls "$dist"/Torvane-*-win64.zip | head -1)
  setup=$(ls "$dist"/Torvane-*-setup.exe | head -1)
  for n in 1 2 🎉; do
    unpacked="$WINEPREFIX/drive_c/tt/绿色 版 Torvane $n"
    rm -rf "$unpacked"
    mkdir -p "$unpacked"
    unzip -q "$zip" -d "$unpacked"
  done
  # The folder inside the zip (Torvane-<version>), and the installer as Wine sees it (the Z: drive).
  export TORVANE_PACKAGE_NAME TORVANE_SETUP
  TORVANE_PACKAGE_NAME=$(basename "$zip" -win64.zip)
  TORVANE_SETUP=$(echo "Z:$setup" | tr '/' '\\')
fi

wine "$TORVANE_DRIVER" "$@"
if [ -n "$check" ]; then
  "$here/check_${check}.sh" "$WINEPREFIX/drive_c/tt" "$TORVANE_FIXTURES"
fi
