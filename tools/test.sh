#!/bin/bash
# Installs what is missing, builds both builds, runs the unit tests natively (also under AddressSanitizer and
# UndefinedBehaviorSanitizer), each fuzz target briefly, and the end-to-end tests under Wine, and ends with ctest's
# summary.
set -uo pipefail
. "$(dirname "$0")/setup.sh"
set -e
ensure_packages
build_native
build_sanitized
build_fuzz
build_windows
# What a Windows user downloads, which the end-to-end tests unpack, install and try.
"$torvane_root/tools/package.sh" >/dev/null
fetch_ffmpeg
fetch_browser_deps
make_fixtures
set +e

echo "== unit tests"
(cd "$torvane_build/native" && ctest --output-on-failure)
unit=$?
echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
(cd "$torvane_build/sanitized" && ctest --output-on-failure)
sanitized=$?
echo "== fuzz targets, a short fixed run each (tools/fuzz.sh searches longer)"
(cd "$torvane_build/fuzz" && ctest --output-on-failure)
fuzz=$?

start_display
trap stop_display EXIT
start_wine
echo "== end-to-end tests"
(cd "$torvane_build/win64" && ctest --output-on-failure)
e2e=$?

[ $unit -eq 0 ] && [ $sanitized -eq 0 ] && [ $fuzz -eq 0 ] && [ $e2e -eq 0 ]
