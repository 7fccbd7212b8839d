#!/bin/bash
# Runs one fuzz target for a number of seconds and prints one line: executions, coverage, crashes.
# Usage: run_target.sh <target executable> <name> <seconds> <work folder> [runs]
# With runs (the tests' short run), the run is that many inputs from seed 1: the same every time, so that a test
# never fails by what a random search happened to find that day; tools/fuzz.sh searches at random.
# The corpus grows in <work folder>/corpus/<name>, seeded from tests/fuzz/corpus/<name> (and, for the parsers that
# have them, the unit tests' samples); what breaks a target is kept in <work folder>/artifacts. Exit 1 on a crash,
# a leak, a sanitizer's report or a timeout.
set -uo pipefail
exe=$1 name=$2 seconds=$3 work=$4 runs=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
unit=$here/../unit

seeds=("$here/corpus/$name")
case $name in
  probe) seeds+=("$unit/probe_samples/ffmpeg-4.1" "$unit/probe_samples/ffmpeg-5.1") ;;
  segment_report) seeds+=("$unit/segment_samples") ;;
esac
corpus=$work/corpus/$name artifacts=$work/artifacts log=$work/logs/$name.log
mkdir -p "$corpus" "$artifacts" "$work/logs"
rm -f "$artifacts/$name-"*
dict=()
[ -f "$here/$name.dict" ] && dict=(-dict="$here/$name.dict")
fixed=()
if [ -n "$runs" ]; then
  fixed=(-seed=1 -runs="$runs")
  rm -rf "$corpus" && mkdir -p "$corpus"  # only the seeds, not what an earlier search added
fi

# Leaks are reported too (LeakSanitizer, on under libFuzzer by default); any report ends the run.
"$exe" -max_total_time="$seconds" "${fixed[@]}" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -artifact_prefix="$artifacts/$name-" "${dict[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1
status=$?

executions=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1)
found=$(find "$artifacts" -name "$name-*" | wc -l)
printf '%-15s %10s executions  %-22s %s crashes\n' "$name" "${executions:-?}" "${coverage:-cov: ?}" "$found"
if [ $status -ne 0 ] || [ "$found" -ne 0 ]; then
  echo "$name: libFuzzer exited with $status; the end of its log ($log):" >&2
  tail -40 "$log" >&2
  exit 1
fi
