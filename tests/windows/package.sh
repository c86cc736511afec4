#!/bin/bash
# The Windows package as a user unpacks it: cpack makes only the ZIP, which holds
# the stripped tavrel.exe with its version resource and manifest, README.txt and
# LICENSE.txt with CR LF line ends, and the samples README.txt's first example
# uses, which runs as written from the unpacked folder; made twice, in two time
# zones, it is the same bytes, its entries dated by the commit in UTC.
#   package.sh CPACK BUILD_DIR OBJDUMP OBJCOPY SOURCE_DIR WINE_RUN
#   (TAVREL_WINEPREFIX names the prefix)
set -u
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

cpack=$1
build=$2
objdump=$3
objcopy=$4
source=$5
wine_run=$6

root=$(mktemp -d /tmp/tpXXXXXX)
trap 'rm -rf "$root"' EXIT

package() { TZ=$2 "$cpack" --config "$build/CPackConfig.cmake" -B "$1" >"$1.log" 2>&1; }
package "$root/first" JST-9
check "cpack makes the ZIP and nothing else" \
  '[ "$(cd "$root/first" && ls -p | grep -v /$)" = tavrel-4.00-win64.zip ]'
zip=$root/first/tavrel-4.00-win64.zip
# The same commit again, its staged files newer, packed in another zone: the same bytes.
sleep 1
package "$root/second" EST5EDT
check "two packages, packed in two time zones, are the same bytes" \
  'cmp "$zip" "$root/second/tavrel-4.00-win64.zip"'
# Each entry's DOS date and time (what Explorer shows) is the commit's in UTC, to the minute.
dos_times() {
  python3 -c 'import sys, zipfile
for i in zipfile.ZipFile(sys.argv[1]).infolist(): print("%04d-%02d-%02d %02d:%02d" % i.date_time[:5])' "$1" | sort -u
}
commit_time() {
  TZ=UTC0 git -C "$source" log -1 --format=%cd --date=format-local:'%Y-%m-%d %H:%M' 2>/dev/null ||
    echo "2026-01-01 00:00"
}
check "every entry is dated by the commit in UTC" '[ "$(dos_times "$zip")" = "$(commit_time)" ]'

mkdir "$root/unpacked"
(cd "$root/unpacked" && unzip -q "$zip")
check "the ZIP holds the program, its two documents and the first example's samples" \
  '[ "$(cd "$root/unpacked" && find . -mindepth 1 | sort | tr "\n" " ")" = "./LICENSE.txt ./README.txt ./samples ./samples/keys.txt ./samples/people.csv ./tavrel.exe " ]'
crlf_only() { [ "$(grep -c $'\r$' "$1")" = "$(wc -l <"$1")" ] && [ "$(wc -l <"$1")" -gt 2 ]; }
readme=$root/unpacked/README.txt
check "README.txt is the Windows README with CR LF line ends" \
  'crlf_only "$readme" && cmp -s <(tr -d "\r" <"$readme") "$source/packaging/windows/README.txt"'
check "README.txt starts with Windows use, and names no Linux command" \
  'head -n 1 "$readme" | grep -q "for Windows" && ! grep -q -w -e printf -e sudo -e cmake -e "tavrel --" "$readme"'
check "every line of README.txt fits Notepad's 80 columns" '! tr -d "\r" <"$readme" | grep -q ".\{79\}"'
check "the samples are the project's, keys.txt the first example's answers" \
  'cmp -s "$root/unpacked/samples/people.csv" "$source/samples/people.csv" &&
   cmp -s "$root/unpacked/samples/keys.txt" <(printf "SAMPLES\r\npeople.csv\r\npeople.txt\r\n")'
check "LICENSE.txt is the license with CR LF line ends" \
  'crlf_only "$root/unpacked/LICENSE.txt" && cmp -s <(tr -d "\r" <"$root/unpacked/LICENSE.txt") "$source/LICENSE"'

exe=$root/unpacked/tavrel.exe
check "tavrel.exe is stripped" \
  '"$objdump" -t "$exe" | grep -q "no symbols" && ! "$objdump" -h "$exe" | grep -q "\.debug"'
check "tavrel.exe holds no path of the folder it was built from" \
  '! grep -a -q -F -e "$source" -e "$build" "$exe"'
check "tavrel.exe's header has no time stamp" \
  '"$objdump" -p "$exe" | grep -q "^Time/Date[[:space:]]*Thu Jan  1 00:00:00 1970"'
# The resource's strings are UTF-16: without their zero bytes they read as ASCII.
"$objcopy" -O binary -j .rsrc "$exe" "$root/rsrc" && tr -d '\0' <"$root/rsrc" >"$root/rsrc.text"
has() { grep -a -q -F -- "$1" "$root/rsrc.text"; }
check "the version resource names the product and version 4.00" \
  'has ProductNametavrel && has FileVersion4.00 && has ProductVersion4.00 && has "FileDescriptiontavrel:"'
check "the manifest runs it as the invoker on the Windows versions it supports" \
  'has "level=\"asInvoker\"" && has "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}" && has "{e2011457-1546-43c5-a5fe-008deee3d3f0}"'

# README.txt's first example, typed into cmd as written, in the unpacked folder:
# the command after the prompt, its exit code, and the lines it says the output holds.
example=$(tr -d '\r' <"$readme" | sed -n 's/^    C:\\TAVREL>\(type .*\)$/\1/p')
(cd "$root/unpacked" && timeout 60 "$wine_run" cmd /c "$example" >"$root/example.log" 2>&1)
status=$?
said_exit=$(tr -d '\r' <"$readme" | sed -n '/^    C:\\TAVREL>echo %ERRORLEVEL%$/{n;s/^ *//p}')
said_output() {
  tr -d '\r' <"$readme" | sed -n '/PEOPLE.TXT now holds/,/^The same by hand/{s/^    //p}' |
    sed 's/<TAB>/\t/g; s/$/\r/'
}
check "README.txt's first example runs from the unpacked folder as written" \
  '[ -n "$example" ] && [ "$status" = "$said_exit" ] && [ "$status" = 0 ] &&
   cmp -s "$root/unpacked/samples/PEOPLE.TXT" <(said_output) && [ "$(said_output | wc -l)" = 4 ]'

checks_end
