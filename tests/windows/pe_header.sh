#!/bin/bash
# The program's header names Windows 6.0 as the oldest it runs on, as subsystem
# and as system version: the imports need that much.
#   pe_header.sh OBJDUMP TAVREL_EXE
set -u

header=$("$1" -p "$2") || exit 1
failed=0
for field in MajorOSystemVersion:6 MinorOSystemVersion:0 MajorSubsystemVersion:6 \
  MinorSubsystemVersion:0; do
  name=${field%:*}
  want=${field#*:}
  got=$(awk -v name="$name" '$1 == name { print $2 }' <<<"$header")
  if [ "$got" = "$want" ]; then
    echo "ok   $name $got"
  else
    echo "FAIL $name is ${got:-missing}, not $want"
    failed=1
  fi
done
exit "$failed"
