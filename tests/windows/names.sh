#!/bin/bash
# tavrel.exe's names under Wine: the volume's short names reach long names, a
# computed alias never opens a second road to a file that has one, --names
# lists them, and the other options answer.
#   names.sh WINE_RUN TAVREL_EXE    (TAVREL_WINEPREFIX names the prefix)
set -u
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

wine_run=$1
tavrel=$2

# Short enough that a folder alias after it still fits the 22 places of Path.
root=$(mktemp -d /tmp/tnXXX)
trap 'rm -rf "$root"' EXIT
cd "$root" || exit 1
win="Z:$(printf '%s' "$root" | tr / '\\')"
printf '"AD","Andorra"\r\n' >country-codes.csv
mkdir "my exports"
printf 'q,1\n' >"my exports/q1 report 2024.csv"

# A field ends by itself at its last position: Enter only ends a shorter value.
field() { if [ ${#1} -lt "$2" ]; then printf '%s\r' "$1"; else printf '%s' "$1"; fi; }
convert() {
  { field "$1" 22; field "$2" 12; field out.txt 12; } | timeout 20 "$wine_run" "$tavrel" >/dev/null
}
short_name_of() { awk -v host="$1" '$NF == host || $0 ~ "  " host "$" { print $1; exit }' listing; }

printf 'x\r\n' >"café.csv"
printf 'x\r\n' >"中文.csv"

# Redirected, the text is UTF-8 with a CR LF after every line.
crlf_only() { [ -s "$1" ] && [ "$(grep -c $'\r$' "$1")" = "$(wc -l <"$1")" ]; }
timeout 20 "$wine_run" "$tavrel" --names >listing.raw
check "--names exits 0" '[ $? = 0 ]'
check "--names redirected ends every line with CR LF" 'crlf_only listing.raw'
tr -d '\r' <listing.raw >listing
check "--names redirected is UTF-8" 'grep -q "  café.csv$" listing && grep -q "  中文.csv$" listing'
check "--names lists each entry" 'grep -q "country-codes.csv$" listing && grep -q "<DIR>  my exports" listing'
source_alias=$(short_name_of country-codes.csv)
folder_alias=$(awk '/<DIR>  my exports/ { print $1 }' listing)
check "the volume gives the long names short names" '[ -n "$source_alias" ] && [ -n "$folder_alias" ]'

convert "$win" "$source_alias"
check "a source by the volume's short name" '[ $? = 0 ] && cmp -s OUT.TXT <(printf "AD\tAndorra\r\n")'
rm -f OUT.TXT

(cd "my exports" && timeout 20 "$wine_run" "$tavrel" --names) | tr -d '\r' >listing
file_alias=$(short_name_of "q1 report 2024.csv")
convert "$win\\$folder_alias" "$file_alias"
check "a folder by its short name" '[ $? = 0 ] && cmp -s "my exports/OUT.TXT" <(printf "q\t1\n")'

# Where the volume keeps a short name, the computed one is no second road.
if [ "$source_alias" != COUNTR~1.CSV ]; then
  convert "$win" COUNTR~1.CSV
  check "no computed alias beside the volume's" '[ $? = 53 ] && [ ! -e OUT.TXT ]'
fi

# Two names that differ only in case, in a case-sensitive folder: the one
# --names marks reached is the one the name opens.
mkdir twins
printf 'lower,1\n' >twins/data.csv
printf 'upper,1\n' >twins/DATA.csv
(cd twins && timeout 20 "$wine_run" "$tavrel" --names) | tr -d '\r' >listing
reached=$(awk '$1 == "DATA.CSV" && !/unreachable/ { print $2 }' listing)
check "--names marks one of the case twins reached" \
  '[ "$(grep -c "^DATA.CSV " listing)" = 2 ] && [ -n "$reached" ]'
convert "$win\\twins" DATA.CSV
check "the twin marked reached is the one opened" \
  '[ $? = 0 ] && cmp -s twins/OUT.TXT <(tr , "\t" <"twins/$reached")'

# Files Windows takes for devices: listed, each with why no name reaches it,
# and typed, the device is refused.
mkdir devices
for name in CON.csv nul.txt COM1 lpt9.tar.gz Aux.Data.csv; do printf 'a,b\r\n' >"devices/$name"; done
printf 'a,b\r\n' >devices/console.csv
(cd devices && timeout 20 "$wine_run" "$tavrel" --names) | tr -d '\r' >listing
device_note="(unreachable: Windows takes the name for a device)"
check "--names lists each device name as unreachable, and why" \
  '[ "$(grep -c -F "$device_note" listing)" = 5 ] && grep -q "^CON.CSV .*CON.csv  $device_note" listing &&
   grep -q "^NUL.TXT .*nul.txt  $device_note" listing && grep -q "^COM1 .*COM1  $device_note" listing'
check "--names lists a name that only begins as one as reached" \
  'grep -q "^CONSOLE.CSV  *console.csv$" listing'
convert "$win\\devices" NUL.TXT
check "the device name listed as unreachable is refused" '[ $? = 68 ] && [ ! -e devices/OUT.TXT ]'

# The Windows help, not the Linux one, by either spelling.
windows_help() {
  crlf_only "$1" && grep -q -- --names "$1" && grep -q "type keys.txt | tavrel.exe" "$1" &&
    grep -q Ctrl+Break "$1" && grep -q README.txt "$1" && ! grep -q -e printf -e SIGINT -e "man " "$1"
}
timeout 20 "$wine_run" "$tavrel" --help >help
check "--help exits 0 and says what holds on Windows" '[ $? = 0 ] && windows_help help'
for spelling in -h '/?'; do
  timeout 20 "$wine_run" "$tavrel" "$spelling" >short_help
  check "$spelling is --help" '[ $? = 0 ] && cmp -s help short_help'
done
for spelling in --version -V; do
  timeout 20 "$wine_run" "$tavrel" "$spelling" >version
  check "$spelling prints the version line" '[ $? = 0 ] && grep -q "^tavrel 4.00"$'"'"'\r$'"'"' version'
done

# What is said after a run, with piped keys.
printf 'a,b\r\n' >data.csv
# The keys, then the program's arguments.
run_keys() {
  local keys=$1
  shift
  printf '%s' "$keys" | timeout 20 "$wine_run" "$tavrel" "$@" >out 2>err
}
run_keys "$win"$'\r\ndata.csv\r\nout.txt\r\n'
check "CR LF keys convert" '[ $? = 0 ] && cmp -s OUT.TXT <(printf "a\tb\r\n") && [ ! -s err ]'
rm -f OUT.TXT
run_keys "$win"$'\r'"$source_alias"$'\rout.txt\r'
check "an Enter after a 12-character name: the hint" \
  '[ $? = 68 ] && grep -q "ends its field by itself" err && grep -q "8 keys left unread" err'
run_keys "$win"$'\rcountry-codes.csv\r'
check "a long name typed in full: the 8.3 name to type" \
  '[ $? = 53 ] && grep -q "country-codes.csv is $source_alias" err'
run_keys "$win"$'\rnone.csv\r' data.csv
check "an argument is not read, and said so, naming tavrel.exe" \
  '[ $? = 53 ] && grep -q "^tavrel: tavrel.exe reads no arguments (data.csv was not read); tavrel.exe --help" err'
check "the hint names tavrel.exe --names" 'grep -q "; tavrel.exe --names lists the names to type" err'

checks_end
