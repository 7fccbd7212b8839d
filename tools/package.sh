#!/bin/bash
# Makes what a Windows user downloads, in build/dist/: Torvane-<version>-win64.zip (绿色版: a folder
# Torvane-<version>\ with torvane.exe, the user guide, Torvane's licence and the licences of what torvane.exe holds),
# Torvane-<version>-setup.exe (the same files, installed per user with Debian's NSIS), and SHA256SUMS.txt. ffmpeg is
# not in them: the user takes a current build (the first start says where).
set -euo pipefail
. "$(dirname "$0")/setup.sh"
ensure_packages
build_windows >/dev/null
version=$(sed -n 's/^#define TORVANE_VERSION "\(.*\)"$/\1/p' "$torvane_build/win64/generated/common/version.h")
[ -n "$version" ] || { echo "no version in the build" >&2; exit 1; }
dist=$torvane_build/dist
name=Torvane-$version
stage=$dist/stage/$name
rm -rf "$dist"
mkdir -p "$stage/使用说明" "$stage/licenses"

# Texts for Notepad: CR LF.
crlf() { sed 's/\r*$/\r/' "$1" > "$2"; }
cp "$torvane_build/win64/torvane.exe" "$stage/"
cp "$torvane_root/docs/使用说明.html" "$stage/"
cp "$torvane_root/docs/torvane.png" "$stage/使用说明/"
crlf "$torvane_root/LICENSE" "$stage/LICENSE.txt"
# torvane.exe is linked statically with the MinGW-w64 runtime and winpthreads, and GCC's C++ library and runtime
# (GPL 3 with the GCC Runtime Library Exception): their terms as Debian ships them.
crlf /usr/share/doc/mingw-w64-common/copyright "$stage/licenses/MinGW-w64 运行库与 winpthreads.txt"
crlf /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licenses/GCC 运行库与 C++ 标准库.txt"
crlf /usr/share/common-licenses/GPL-3 "$stage/licenses/GPL-3.0.txt"

# Names in UTF-8, flagged so in the zip, as Windows' own unpacking reads them.
(cd "$dist/stage" && LC_ALL=C.UTF-8 zip -q -r -X "$dist/$name-win64.zip" "$name")
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$dist/$name-setup.exe" "$torvane_root/tools/installer.nsi"
(cd "$dist" && sha256sum "$name-win64.zip" "$name-setup.exe" > SHA256SUMS.txt)
ls -l "$dist"/*.zip "$dist"/*.exe "$dist"/SHA256SUMS.txt
