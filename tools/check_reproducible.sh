#!/usr/bin/env bash
# Builds the checked-out commit twice from clean clones in two different folders, at two
# times and under two time zones, and checks that both give the same Debian package and
# the same Windows ZIP, byte for byte. Both build with umask 022, as dpkg-buildpackage
# sets it: cpack gives the .deb's own members the modes the umask leaves. Only what is
# committed is built. Needs what `tools/deps.sh --package --windows` installs.
#
#   tools/check_reproducible.sh [--linux-only]
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "tools/check_reproducible.sh: $*" >&2; exit 1; }
windows=1
[[ ${1:-} == --linux-only ]] && windows=0

commit=$(git rev-parse HEAD)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# One clean build of the commit in the folder given, under the zone given; its packages
# are left in the folder's out/.
build_in() {
  local folder=$1 zone=$2
  git clone --quiet --no-checkout . "$folder/src"
  git -C "$folder/src" checkout --quiet "$commit"
  mkdir "$folder/out"
  local log=$folder/build.log
  (
    export TZ=$zone
    umask 022
    unset SOURCE_DATE_EPOCH
    cmake -S "$folder/src" -B "$folder/linux" -DTAVREL_TESTS=OFF
    cmake --build "$folder/linux" --parallel "$(nproc)"
    (cd "$folder/linux" && cpack -G DEB -B "$folder/out")
    if ((windows)); then
      cmake -S "$folder/src" -B "$folder/windows" -DTAVREL_TESTS=OFF \
        -DCMAKE_TOOLCHAIN_FILE="$folder/src/cmake/mingw-w64-x86_64.cmake"
      cmake --build "$folder/windows" --parallel "$(nproc)"
      (cd "$folder/windows" && cpack -B "$folder/out")
    fi
  ) >"$log" 2>&1 || { tail -n 30 "$log" >&2; fail "the build in $folder failed"; }
}

# Two folders of different depths and lengths, so that no path can hide in padding.
first=$scratch/a
second=$scratch/a-much-longer-folder-name/and/deeper
mkdir -p "$first" "$second"
build_in "$first" JST-9
build_in "$second" EST5EDT

packages=(tavrel_*.deb)
((windows)) && packages+=(tavrel-*-win64.zip)
for pattern in "${packages[@]}"; do
  one=$(compgen -G "$first/out/$pattern") || fail "no $pattern from the first build"
  two=$(compgen -G "$second/out/$pattern") || fail "no $pattern from the second build"
  cmp "$one" "$two" || fail "$(basename "$one"): the two builds differ"
  echo "$(basename "$one"): the same $(stat -c %s "$one") bytes from both builds," \
    "sha256 $(sha256sum "$one" | cut -c1-16)"
done
