#!/usr/bin/env bash
# Runs clang-tidy-14 by .clang-tidy over the program's own sources, in parallel, and
# fails on any finding:
#
#   tools/tidy.sh [BUILD_DIR]      (BUILD_DIR: build-tidy, configured with clang++ when missing)
#
# It reads BUILD_DIR/compile_commands.json; configuring is enough, nothing is built.
# Tests, benchmarks and fuzzers are left out: GoogleTest's macros and the benchmark
# loops trip checks written for program code.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-tidy}
# Configured every time, so that the compile commands follow files that were added or moved.
if [[ -f $build/CMakeCache.txt ]]; then
  cmake -S . -B "$build" >/dev/null
else
  cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DTAVREL_TESTS=OFF >/dev/null
fi

# Only what this build compiles: another host's backend is checked by a build for that host.
mapfile -t sources < <(git ls-files 'app/*.cpp' 'convert/*.cpp' 'field/*.cpp' 'runtime/*.cpp' |
  grep -v '_test\.cpp$' | while read -r f; do
    grep -qF "\"file\": \"$PWD/$f\"" "$build/compile_commands.json" && echo "$f"
  done)
# The program's headers are checked where its sources include them.
printf '%s\0' "${sources[@]}" |
  xargs -0 -P "$(nproc)" -n 1 clang-tidy-14 -p "$build" --quiet --warnings-as-errors='*' \
    --header-filter="^$PWD/(app|convert|field|runtime)/"
