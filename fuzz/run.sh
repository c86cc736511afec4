#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, runs them side by side for the given
# time each (one process per target), then prints one line per target:
# executions, seconds, executions per second and findings. Exits non-zero when
# any target found something or did not run to its end.
#
#   fuzz/run.sh SECONDS_PER_TARGET [BUILD_DIR]      (BUILD_DIR: build-fuzz)
#
# Each target keeps its corpus in BUILD_DIR/fuzz-corpus/<target>, grown from
# fuzz/seeds/<target>; its findings (crash-*, leak-*, timeout-*, oom-*) go to
# BUILD_DIR/fuzz-findings/<target>, emptied at every run, and its output to
# BUILD_DIR/fuzz-logs/<target>.log.
set -euo pipefail

usage="usage: fuzz/run.sh SECONDS_PER_TARGET [BUILD_DIR]"
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
seconds=${1:?$usage}
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "$usage" >&2; exit 2; }
build=${2:-$repo/build-fuzz}
targets=(kernel_fuzz full_name_fuzz)

# ---- configure and build ----------------------------------------------------

cache=$build/CMakeCache.txt
if [[ -f $cache ]] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang' "$cache"; then
  echo "$build is configured with another compiler than clang; give a fresh folder" >&2
  exit 2
fi
if [[ ! -f $cache ]] || ! grep -q '^TAVREL_FUZZ:BOOL=ON' "$cache"; then
  # No tests and no benchmarks: only the fuzz targets and their libraries are built.
  cmake -S "$repo" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DTAVREL_FUZZ=ON \
    -DTAVREL_TESTS=OFF -DTAVREL_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

# ---- run --------------------------------------------------------------------

# UBSan as built here reports and goes on; halting turns its report into a finding.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}

now() { date +%s.%N; }

run_target() {
  local target=$1
  local corpus=$build/fuzz-corpus/$target findings=$build/fuzz-findings/$target
  local logs=$build/fuzz-logs
  mkdir -p "$corpus" "$findings" "$logs"
  rm -f "$findings"/*
  local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
    -artifact_prefix="$findings/")
  [[ -f $here/$target.dict ]] && args+=(-dict="$here/$target.dict")
  local dirs=("$corpus")
  [[ -d $here/seeds/$target ]] && dirs+=("$here/seeds/$target")
  local start rc=0
  start=$(now)
  "$build/fuzz/$target" "${args[@]}" "${dirs[@]}" >"$logs/$target.log" 2>&1 || rc=$?
  echo "$rc $(now) $start" >"$logs/$target.end"
}

for target in "${targets[@]}"; do run_target "$target" & done
wait

# ---- sum up -----------------------------------------------------------------

executions_in() {
  local log=$1 n
  n=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -n 1)
  [[ -n $n ]] || n=$(sed -n 's/^#\([0-9][0-9]*\).*/\1/p' "$log" | tail -n 1)
  echo "${n:-0}"
}

# What a finding broke: the fuzzer's own rule line, else the sanitizer's summary.
first_cause_in() {
  grep -m 1 -E '^==== rule broken:|^SUMMARY: |ERROR: libFuzzer: (timeout|out-of-memory)' "$1" |
    sed 's/^==== //'
}

status=0
echo
for target in "${targets[@]}"; do
  log=$build/fuzz-logs/$target.log
  read -r rc end start <"$build/fuzz-logs/$target.end"
  runs=$(executions_in "$log")
  mapfile -t found < <(find "$build/fuzz-findings/$target" -maxdepth 1 -type f \
    \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | sort)
  awk -v t="$target" -v n="$runs" -v s="$start" -v e="$end" -v f="${#found[@]}" \
    'BEGIN { d = e - s; printf "%-15s %12.0f executions in %6.1f s, %9.0f exec/s, %d findings\n",
             t, n, d, (d > 0 ? n / d : 0), f }'
  if ((${#found[@]} > 0)); then
    status=1
    echo "    $(first_cause_in "$log")"
    printf '    %s\n' "${found[@]}"
  elif ((rc != 0)); then
    status=1
    echo "    ended with exit code $rc and no finding written; see $log"
  fi
done
exit "$status"
