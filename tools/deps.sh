#!/usr/bin/env bash
# Installs the Debian packages that are missing for what is asked, and only those:
#
#   tools/deps.sh             building and running the program
#   tools/deps.sh --tests     and building and running every test
#   tools/deps.sh --package   and making and checking the .deb
#   tools/deps.sh --windows   and cross-building tavrel.exe and testing it under Wine
#   tools/deps.sh --bench     and building and running the benchmarks
#   tools/deps.sh --ci        everything .ci/run uses (all of the above, clang's sanitizers and
#                             fuzzer, the tidy and format tools)
#
# As root it calls apt-get itself, otherwise through sudo. The package lists live here only.
set -euo pipefail

usage="usage: tools/deps.sh [--tests] [--package] [--windows] [--bench] [--ci]"

# What each set adds to the build set.
build=(cmake g++ make libncurses-dev ncurses-base)
tests=(libgtest-dev tmux ncurses-term python3 python3-fusepy locales)
package=(dpkg-dev file lintian)
checks=(clang libclang-rt-14-dev clang-tidy-14 clang-format-14)
# The cross compiler with POSIX threads (std::thread), Wine's 64-bit loader, GoogleTest's
# sources to build it for the cross compiler, and unzip for the package's ZIP.
windows=(g++-mingw-w64-x86-64-posix wine wine64 googletest tmux unzip)
# Google Benchmark for the kernels; the scripts run python3 and /usr/bin/time.
bench=(libbenchmark-dev python3 time)

wanted=("${build[@]}")
for arg in "$@"; do
  case $arg in
    --tests) wanted+=("${tests[@]}") ;;
    --package) wanted+=("${package[@]}") ;;
    --windows) wanted+=("${windows[@]}") ;;
    --bench) wanted+=("${bench[@]}") ;;
    --ci) wanted+=("${tests[@]}" "${package[@]}" "${windows[@]}" "${bench[@]}" "${checks[@]}") ;;
    -h | --help) echo "$usage"; exit 0 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done

# dpkg -s also succeeds for a package removed with its configuration kept.
installed() {
  [[ $(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null) == installed ]]
}

missing=()
for p in "${wanted[@]}"; do
  installed "$p" || [[ " ${missing[*]} " == *" $p "* ]] || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0

as_root=()
if ((EUID != 0)); then
  if ! command -v sudo >/dev/null; then
    echo "tools/deps.sh: needs root or sudo to install: ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi
echo "installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
