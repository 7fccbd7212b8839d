#!/bin/bash
# Builds the fuzz targets of the parsers of outside input with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for a number of seconds (60 by default), printing a line each:
# executions, coverage, crashes. What a target finds is kept in build/fuzz/fuzz-work/artifacts.
# Usage: tools/fuzz.sh [seconds]
set -uo pipefail
. "$(dirname "$0")/setup.sh"
seconds=${1:-60}
set -e
ensure_packages
build_fuzz
set +e
failed=0
for exe in "$torvane_build"/fuzz/tests/fuzz/*_fuzz; do
  name=$(basename "$exe" _fuzz)
  "$torvane_root/tests/fuzz/run_target.sh" "$exe" "$name" "$seconds" "$torvane_build/fuzz/fuzz-work" || failed=1
done
exit $failed
