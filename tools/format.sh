#!/usr/bin/env bash
# Lays out every C++ file of the project by .clang-format (clang-format-14):
#
#   tools/format.sh            reformats the files in place
#   tools/format.sh --check    changes nothing; lists the files that would change, exits 1 if any
set -euo pipefail
cd "$(dirname "$0")/.."

format=clang-format-14
mode=${1:-}
[[ $mode == "" || $mode == --check ]] || { echo "usage: tools/format.sh [--check]" >&2; exit 2; }

mapfile -t files < <(git ls-files '*.cpp' '*.hpp')
if [[ $mode == "" ]]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 8 "$format" -i
  exit 0
fi

# --dry-run -Werror names each file that would change on a line of its own.
unlaid=$(printf '%s\0' "${files[@]}" |
  { xargs -0 -P "$(nproc)" -n 8 "$format" --dry-run -Werror 2>&1 || true; } |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
[[ -z $unlaid ]] && exit 0
echo "$unlaid"
echo "tools/format.sh: these files are not laid out by .clang-format; run tools/format.sh" >&2
exit 1
