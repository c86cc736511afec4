#!/usr/bin/env bash
# Runs clang-tidy-14 by .clang-tidy over the program's own sources, in parallel, and
# fails on any finding:
#
#   tools/tidy.sh [BUILD_DIR]      (BUILD_DIR: build-tidy, configured with clang++ when missing)
#
# It reads BUILD_DIR/compile_commands.json; configuring is enough, nothing is built.
# The Windows sources are read from the cross build's compile commands as well
# (BUILD_DIR-windows, configured with the MinGW toolchain when that is installed),
# with MinGW's C++ headers and clang's own for the target.
# Tests, benchmarks and fuzzers are left out: GoogleTest's macros and the benchmark
# loops trip checks written for program code.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-tidy}
windows_build=$build-windows
mingw=x86_64-w64-mingw32-g++-posix

# Configured every time, so that the compile commands follow files that were added or moved.
if [[ -f $build/CMakeCache.txt ]]; then
  cmake -S . -B "$build" >/dev/null
else
  cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DTAVREL_TESTS=OFF >/dev/null
fi

# The program's sources that the build in $1 compiles.
sources_of() {
  git ls-files 'app/*.cpp' 'convert/*.cpp' 'field/*.cpp' 'runtime/*.cpp' |
    grep -v '_test\.cpp$' | while read -r f; do
      grep -qF "\"file\": \"$PWD/$f\"" "$1/compile_commands.json" && echo "$f"
    done
}

tidy() {
  local dir=$1
  shift
  xargs -0 -P "$(nproc)" -n 1 clang-tidy-14 -p "$dir" --quiet --warnings-as-errors='*' \
    --header-filter="^$PWD/(app|convert|field|runtime)/" "$@"
}

# The program's headers are checked where its sources include them.
mapfile -t sources < <(sources_of "$build")
printf '%s\0' "${sources[@]}" | tidy "$build"

if ! command -v "$mingw" >/dev/null; then
  echo "tools/tidy.sh: $mingw is not installed; the Windows sources were not read" >&2
  exit 0
fi
if [[ -f $windows_build/CMakeCache.txt ]]; then
  cmake -S . -B "$windows_build" >/dev/null
else
  cmake -S . -B "$windows_build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DTAVREL_TESTS=OFF >/dev/null
fi
# Only MinGW's C++ library and its C headers: GCC's own intrinsic headers are
# written for GCC's builtins, and clang brings its own.
windows_args=(--extra-arg=--target=x86_64-w64-mingw32 --extra-arg=-nostdinc++
              --extra-arg=-nostdlibinc)
while read -r dir; do
  windows_args+=("--extra-arg=-isystem$(realpath "$dir")")
done < <(echo | "$mingw" -E -x c++ - -v 2>&1 |
  sed -n '/<\.\.\.> search starts here/,/End of search list/p' | grep '^ /' |
  grep -E '/c\+\+(/|$)|/x86_64-w64-mingw32/include$')
mapfile -t windows_sources < <(sources_of "$windows_build" | grep -vxF -f <(printf '%s\n' "${sources[@]}"))
printf '%s\0' "${windows_sources[@]}" | tidy "$windows_build" "${windows_args[@]}"
