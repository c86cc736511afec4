#!/bin/bash
# tavrel.exe under Wine as a script meets it: keys piped in, the report on
# standard output, the exit code and the bytes on disk, one case a row.
#   e2e.sh WINE_RUN TAVREL_EXE HOLD_FILE_EXE    (TAVREL_WINEPREFIX names the prefix)
set -u

wine_run=$1
tavrel=$2
hold=$3

# Each case gets its own folder in one under /tmp, with names short enough for
# the path field and in the eight-plus-three form: Z:\tmp\twXXXXXX\c0.
root=$(mktemp -d /tmp/twXXXXXX)
# Drive Y: is the case's folder, for the cases started on another drive.
y_drive=$TAVREL_WINEPREFIX/dosdevices/y:
trap 'exec 7>&- 2>/dev/null; rm -f "$y_drive"; rm -rf "$root"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/poll.sh"
tavrel_win="Z:$(printf '%s' "$tavrel" | tr / '\\')"

source_bytes='"a,b",c\r\n1,"2"\r\n\x1a,tail\r\n'
converted='a\tb\tc\r\n1\t2\r\n'

# ---- setups: each runs in the case's folder before the keys -------------------

read_only_output() { printf old >OUT.TXT; chmod a-w OUT.TXT; }
read_only_attribute() { printf old >OUT.TXT; "$wine_run" cmd /c attrib +r "$win\\OUT.TXT"; }
hard_link() { ln data.csv LINK.CSV; }
a_folder() { mkdir SUB; }
accented_source() { printf 'x,\xc3\xa9' >"caf$(printf '\xc3\xa9').csv"; }
old_output() { printf old >OUT.TXT; }
long_old_output() { head -c 100000 /dev/zero | tr '\0' z >OUT.TXT; }
in_folder() { mkdir IN && cp data.csv IN/DATA.CSV; }
sub_folder() { mkdir SUB; }
# UTF-16 in either order: a quote, a comma, U+011A (whose 1Ah byte is no end), the 001A unit, more.
utf16_le_source() { printf '\xff\xfe"\0a\0,\0\x1a\x01\x1a\0x\0' >LE.CSV; }
utf16_be_source() { printf '\xfe\xff\0"\0a\0,\x01\x1a\0\x1a\0x' >BE.CSV; }
long_folder() { mkdir "long folder name" && cp data.csv "long folder name/DATA.CSV"; }

# A Windows program holds a file open until its input ends: $1 how, $2 the name.
holder=
hold_open() {
  mkfifo "$root/hold.in"
  "$wine_run" "$hold" "$1" "$win\\$2" <"$root/hold.in" >"$root/hold.out" &
  holder=$!
  exec 7>"$root/hold.in"
  poll_limit=600 poll_until grep -q . "$root/hold.out" 2>/dev/null
  grep -q "^held" "$root/hold.out"  # the line ends in CR LF
}
output_held() { old_output && hold_open exclusive OUT.TXT; }
source_written() { hold_open writing DATA.CSV; }
let_go() {
  [ -n "$holder" ] || return 0
  exec 7>&-
  wait "$holder"
  rm -f "$root/hold.in" "$root/hold.out"
  holder=
}

# ---- the cases ----------------------------------------------------------------
# name | setup | keys (printf, %s the folder) | exit | report | OUT.TXT afterwards
#   [| cmd.exe's commands before the program (printf, %s the folder)]
# The report is the message of the one line on standard output ("" none); the
# output is its bytes (printf), "none" for no such file, "old" for untouched.
# The program starts in the case's folder, or where the commands leave it. The
# Path field holds "C:\" and is typed over: ".\." is the current folder, so is
# "." with two blanks over the rest (the field drops trailing blanks), and
# "xyz" taken back leaves it empty.
cases=(
  'byte_rule|-|%s\rdata.csv\rout.txt\r|0||'"$converted"
  'replaces_an_old_output|old_output|%s\rdata.csv\rout.txt\r|0||'"$converted"
  'cuts_a_longer_old_output|long_old_output|%s\rdata.csv\rout.txt\r|0||'"$converted"
  'missing_source|-|%s\rmissing.csv\rout.txt\r|53|File not found|none'
  'missing_folder|-|%s\\nowhere\rdata.csv\rout.txt\r|76|Path not found|none'
  'bad_name|-|%s\rdata.csv\rout+.txt\r|64|Bad file name|none'
  'nul_output|-|%s\rdata.csv\rnul\r|68|Device unavailable|none'
  'nul_with_extension|-|%s\rnul.txt\rout.txt\r|68|Device unavailable|none'
  'folder_as_source|a_folder|%s\rsub\rout.txt\r|68|Device unavailable|none'
  'folder_as_output|a_folder|%s\rdata.csv\rsub\r|68|Device unavailable|none'
  'empty_source_name|-|%s\r\rout.txt\r|68|Device unavailable|none'
  'output_by_other_spelling|-|%s\rdata.csv\rDATA.CSV\r|55|File already open|none'
  'output_by_hard_link|hard_link|%s\rdata.csv\rlink.csv\r|55|File already open|none'
  'read_only_output|read_only_output|%s\rdata.csv\rout.txt\r|75|Path/File access error|old'
  'read_only_attribute|read_only_attribute|%s\rdata.csv\rout.txt\r|75|Path/File access error|old'
  'output_held_unshared|output_held|%s\rdata.csv\rout.txt\r|70|Permission denied|old'
  'source_held_for_writing|source_written|%s\rdata.csv\rout.txt\r|70|Permission denied|none'
  'utf16_little_endian|utf16_le_source|%s\rle.csv\rout.txt\r|0||\xff\xfea\x00\t\x00\x1a\x01'
  'utf16_big_endian|utf16_be_source|%s\rbe.csv\rout.txt\r|0||\xfe\xff\x00a\x00\t\x01\x1a'
  'code_page_437_output|-|%s\rdata.csv\rr\x82sum\x82.txt\r|0||none'
  'code_page_437_source|accented_source|%s\rcaf\x82.csv\rout.txt\r|0||x\t\xc3\xa9'
  'keys_run_out|old_output|%s\rdata.csv\rout.txt|1||old'
  'current_folder_by_dot|-|.\\.\rdata.csv\rout.txt\r|0||'"$converted"
  'current_folder_relative|in_folder|in\\\rdata.csv\rout.txt\r|0||none'
  'long_named_current_folder|long_folder|.  \rdata.csv\rout.txt\r|0||none|cd /d %s\\long folder name'
  'current_drive_root_by_empty_path|sub_folder|xyz\b\b\b\rdata.csv\rout.txt\r|0||'"$converted"'|cd /d Y:\\SUB'
  'other_drive_current_folder|sub_folder|y:..\rdata.csv\rout.txt\r|0||'"$converted"'|cd /d Y:\\SUB & cd /d %s'
)

# Every name Windows keeps for a device, with and without an extension, as the
# output and as the source: 68 before anything is opened, also where no such
# device exists here.
for device in CON PRN AUX NUL COM{1..9} LPT{1..9}; do
  lower=${device,,}
  cases+=(
    "device_output_$device|-|%s\rdata.csv\r$device\r|68|Device unavailable|none"
    "device_output_$lower.txt|-|%s\rdata.csv\r$lower.txt\r|68|Device unavailable|none"
    "device_source_$lower|-|%s\r$lower\rout.txt\r|68|Device unavailable|none"
    "device_source_$device.CSV|-|%s\r$device.CSV\rout.txt\r|68|Device unavailable|none"
  )
done

# A case's extra checks on disk, by name; empty when there is none.
extra_check() {
  case $1 in
    code_page_437_output)
      # é is 82h in code page 437; the host gets U+00E9, which Wine stores as UTF-8.
      [ "$(cat "R$(printf '\xc3\xa9')SUM$(printf '\xc3\xa9').TXT")" = "$(printf "$converted")" ]
      ;;
    output_by_hard_link) [ "$(cat LINK.CSV)" = "$(printf "$source_bytes")" ] ;;
    current_folder_relative) cmp -s IN/OUT.TXT <(printf "$converted") ;;
    # Started in a folder with a long name, reached by its short form.
    long_named_current_folder) cmp -s "long folder name/OUT.TXT" <(printf "$converted") ;;
    *) true ;;
  esac
}

report_matches() {
  local out=$1 message=$2
  if [ -z "$message" ]; then
    [ -z "$out" ]
  else
    [[ $out =~ ^$'\r\n'"$message in module TAVREL4  at address "[0-9A-F]{4}:[0-9A-F]{4}$'\r\n'$ ]]
  fi
}

output_matches() {
  local want=$1
  case $want in
    none) [ ! -e OUT.TXT ] ;;
    old) [ "$(cat OUT.TXT)" = old ] ;;
    *) [ -e OUT.TXT ] && cmp -s OUT.TXT <(printf "$want") ;;
  esac
}

passed=0
failed=0
for row in "${cases[@]}"; do
  IFS='|' read -r name setup keys code message output before <<<"$row"
  folder=$root/c$((passed + failed))
  mkdir "$folder"
  win="Z:$(printf '%s' "$folder" | tr / '\\')"
  cd "$folder" || exit 1
  printf "$source_bytes" >data.csv
  why=
  if [ "$setup" != - ] && ! "$setup"; then why="setup failed"; fi
  ln -sfn "$folder" "$y_drive"
  # The time limit only keeps a hung run from stalling the rest.
  if [ -z "$before" ]; then
    printf "$keys" "$win" | timeout 20 "$wine_run" "$tavrel" >"$root/out"
  else
    printf "$keys" "$win" |
      timeout 20 "$wine_run" cmd /c "$(printf "$before" "$win") & $tavrel_win" >"$root/out"
  fi
  status=${PIPESTATUS[1]}
  out=$(cat "$root/out"; echo x)
  out=${out%x}
  let_go
  if [ -n "$why" ]; then :
  elif [ "$status" != "$code" ]; then why="exit $status, not $code"
  elif ! report_matches "$out" "$message"; then why="standard output $(printf '%q' "$out")"
  elif ! output_matches "$output"; then why="OUT.TXT wrong"
  elif ! cmp -s data.csv <(printf "$source_bytes"); then why="source changed"
  elif ! extra_check "$name"; then why="files on disk wrong"
  fi
  chmod -R u+w "$folder"
  cd "$root" || exit 1
  if [ -z "$why" ]; then
    passed=$((passed + 1))
    echo "ok   $name ($SECONDS s)"
  else
    failed=$((failed + 1))
    echo "FAIL $name: $why"
  fi
done

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
