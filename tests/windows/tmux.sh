#!/bin/bash
# tavrel.exe under Wine in an 80x25 tmux pane, as a user meets it: the start
# picture, the field keys as typed, the conversion and the final picture, which
# is saved for the record, held until a key in a console of its own.
#   tmux.sh WINE_RUN TAVREL_EXE PICTURE_FILE    (TAVREL_WINEPREFIX names the prefix)
set -u

wine_run=$1
tavrel=$2
picture=$3

root=$(mktemp -d /tmp/twXXXXXX)
socket=$root/socket
tmx() { tmux -u -S "$socket" "$@"; }
trap 'tmx kill-server 2>/dev/null; rm -rf "$root"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/poll.sh"
win="Z:$(printf '%s' "$root" | tr / '\\')"
printf '"name, first",city\r\n"Lee, A",Oslo\r\n' >"$root/data.csv"

# The status line is off before the pane starts: Wine's console keeps the size
# it finds at the start. After the end the pane stays as the program left it,
# and the exit status goes to a file.
printf 'set -g status off\n' >"$root/tmux.conf"
tmx -f "$root/tmux.conf" new-session -d -x 80 -y 25 -c "$root" \
  "env TAVREL_WINEPREFIX=$TAVREL_WINEPREFIX LANG=C.UTF-8 $wine_run $tavrel; echo \$? >status; exec sleep 600"

row() { tmx capture-pane -p | sed -n "$1p"; }
row_starts() { case $(row "$1") in "$2"*) return 0 ;; esac; return 1; }
poll_limit=600
# Polls until row $1 starts with $2.
wait_row() {
  poll_until row_starts "$1" "$2" && return 0
  echo "FAIL row $1 never showed: $2"
  echo "row $1 was: $(row "$1")"
  tmx capture-pane -p
  exit 1
}
keys() { tmx send-keys "$@"; }
home() { tmx send-keys -H 1b 5b 48; }
end() { tmx send-keys -H 1b 5b 46; }

rule=$(printf '═%.0s' $(seq 78))
blank=$(printf '%78s' '')
wait_row 8 '║Path:       [C:\                   ]'
wait_row 1 "╔$rule╗"
wait_row 2 '║Tavrel Version 4.00 '
wait_row 7 "║$blank║"
wait_row 24 "╚$rule╝"

# The path, with one fault of each kind mended by a field key: an x too many
# (Backspace), a missing t (Left, Ins), a wrong drive letter (Home).
keys -l 'Y:\mpx'
keys BSpace Left Left IC
keys -l t
keys IC
home
keys -l Z
keys Right
end
keys -l "${win#Z:\\tmp}"
wait_row 8 "║Path:       [$(printf '%-22s' "$win")]"
keys Enter
wait_row 9 '║Source File:['
# A missing letter put back (Home, Right, Ins).
keys -l dta.csv
home
keys Right IC
keys -l a
keys IC
wait_row 9 '║Source File:[data.csv    ]'
keys Enter
wait_row 10 '║Output File:['
keys -l out.txt
keys Enter

wait_row 11 '║Conversion in process'
wait_row 12 '║% Completed  100%'
wait_row 15 '║Thank you for using a shareware product!'
wait_row 24 "╚$rule╝"
# Started straight in the pane, the program has the console to itself, as from
# a double-click: the picture stays until a key.
wait_row 16 '║   Press any key to close this window.'
tmx capture-pane -p >"$picture"
[ -s "$root/status" ] && { echo "FAIL the program ended before a key"; exit 1; }
keys -l x
poll_until test -s "$root/status"
status=$(cat "$root/status")
failed=0
[ "$status" = 0 ] || { echo "FAIL exit $status"; failed=1; }
cmp -s "$root/OUT.TXT" <(printf 'name\t first\tcity\r\nLee\t A\tOslo\r\n') ||
  { echo "FAIL OUT.TXT wrong"; failed=1; }
cat "$picture"
[ "$failed" = 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit "$failed"
