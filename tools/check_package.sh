#!/usr/bin/env bash
# Makes the Debian package from a configured build, checks it with lintian, installs it
# with dpkg, runs the installed tavrel from PATH on a small file without a terminal, and
# removes it again (purged), leaving the machine as it was. Needs root.
#
#   tools/check_package.sh [BUILD_DIR]      (BUILD_DIR: build)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
fail() { echo "tools/check_package.sh: $*" >&2; exit 1; }
installed() { [[ $(dpkg-query -W -f='${db:Status-Status}' tavrel 2>/dev/null) == installed ]]; }

((EUID == 0)) || fail "needs root to install the package"
# Removing at the end must not take away a tavrel that was there before.
installed && fail "a tavrel package is installed already; remove it first (dpkg -r tavrel)"
[[ -e /usr/bin/tavrel ]] && fail "/usr/bin/tavrel exists already"

cmake --build "$build" --parallel "$(nproc)" --target tavrel
rm -f "$build"/tavrel_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/tavrel_*.deb)
((${#debs[@]} == 1)) && [[ -f ${debs[0]} ]] || fail "cpack made no single tavrel_*.deb"
deb=${debs[0]}
dpkg-deb --info "$deb" | sed -n 's/^ \(Version\|Depends\|Installed-Size\): /  \1: /p'

# Errors and warnings fail; the informational tags are shown.
lint_status=0
lint=$(lintian --fail-on error,warning --info "$deb" 2>&1) || lint_status=$?
grep -v 'running with root privileges' <<<"$lint" || true
((lint_status == 0)) || fail "lintian: errors or warnings above"

scratch=$(mktemp -d)
cleanup() {
  installed && dpkg --purge tavrel >/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
dpkg -i "$deb" >/dev/null
[[ $(command -v tavrel) == /usr/bin/tavrel ]] || fail "tavrel is not on PATH as /usr/bin/tavrel"
grep -a -q -F "$PWD/" /usr/bin/tavrel && fail "the installed tavrel holds the source folder's path"
gzip -t /usr/share/man/man1/tavrel.1.gz || fail "the man page is not a gzip file"
[[ -s /usr/share/doc/tavrel/copyright ]] || fail "no copyright file"

# No controlling terminal (setsid) and piped keys: the headless run scripts use.
printf 'name,"note"\r\n1,"a, b"\r\n\x1aafter the end mark' >"$scratch/data.csv"
status=0
(cd "$scratch" && printf '\rdata.csv\rout.txt\r' | env -i PATH=/usr/bin:/bin setsid -w tavrel \
  >"$scratch/stdout" 2>&1) || status=$?
((status == 0)) || fail "the installed tavrel ended with $status: $(cat "$scratch/stdout")"
printf 'name\tnote\r\n1\ta\t b\r\n' | cmp - "$scratch/OUT.TXT" || fail "wrong bytes in OUT.TXT"

dpkg --purge tavrel >/dev/null
installed && fail "tavrel is still installed after dpkg --purge"
[[ ! -e /usr/bin/tavrel && ! -e /usr/share/doc/tavrel ]] || fail "files left after dpkg --purge"
echo "package $(basename "$deb"): lintian clean, installed, converted, removed"
