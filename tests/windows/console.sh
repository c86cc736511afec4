#!/bin/bash
# tavrel.exe under Wine in a tmux pane, on the edges of the console a user
# meets: Alt with keys other than letters, a console only as high as the
# picture and one smaller than it, Path "." as the README says to type it, the
# options' text in cmd at code page 437, cmd.exe reading the console after
# the program, and a screen buffer taller than its window. One case a
# function, each in a pane of its own.
#   console.sh WINE_RUN TAVREL_EXE TALL_BUFFER_EXE    (TAVREL_WINEPREFIX names the prefix)
set -u

wine_run=$1
tavrel=$2
tall_buffer=$3

root=$(mktemp -d /tmp/twXXXXXX)
socket=$root/socket
tmx() { tmux -u -S "$socket" "$@"; }
trap 'tmx kill-server 2>/dev/null; rm -rf "$root"' EXIT
win="Z:$(printf '%s' "$root" | tr / '\\')"
wine_env="env TAVREL_WINEPREFIX=$TAVREL_WINEPREFIX LANG=C.UTF-8"
rule=$(printf '═%.0s' $(seq 78))
printf 'set -g status off\n' >"$root/tmux.conf"
. "$(dirname "${BASH_SOURCE[0]}")/poll.sh"

# A pane of ${columns:-80} columns by $1 rows running $2 in the case's folder;
# the status line is off before it starts, since Wine's console keeps its first
# size.
pane() {
  tmx kill-server 2>/dev/null
  poll_until no_session
  rm -f "$root/status" "$root/OUT.TXT"
  tmx -f "$root/tmux.conf" new-session -d -x "${columns:-80}" -y "$1" -c "$root" "$2"
}
no_session() { ! tmx has-session 2>/dev/null; }
row() { tmx capture-pane -p | sed -n "$1p"; }
# Whether row $1 starts with $2.
row_starts() { case $(row "$1") in "$2"*) return 0 ;; esac; return 1; }
# Polls until row $1 starts with $2.
wait_row() {
  poll_until row_starts "$1" "$2" && return 0
  why="row $1 never showed \"$2\"; it was \"$(row "$1")\""
  return 1
}
# Whether some row starts with $1, taken as it is.
shows() {
  local line
  while IFS= read -r line; do
    [[ $line == "$1"* ]] && return 0
  done < <(tmx capture-pane -p)
  return 1
}
# Whether $1 stands anywhere in the pane.
shows_within() { tmx capture-pane -p | grep -qF -- "$1"; }
# Polls until some row starts with $1.
wait_text() {
  poll_until shows "$1" && return 0
  why="no row ever showed \"$1\""
  return 1
}
# Whether some row matches the pattern $1, and polls until one does.
matches() { tmx capture-pane -p | grep -q -- "$1"; }
wait_grep() {
  poll_until matches "$1" && return 0
  why="no row ever matched \"$1\""
  return 1
}
ended() { [ -s "$root/status" ]; }
wait_status() {
  poll_until ended && return 0
  why="the program never ended"
  return 1
}
keys() { tmx send-keys "$@"; }
# Started straight in a pane, the program has the console to itself, as from a
# double-click: after the end it waits for a key, and says so.
close_on_a_key() {
  wait_text '║   Press any key to close this window.' || return 1
  if [ -s "$root/status" ]; then
    why="the program ended without waiting"
    return 1
  fi
  keys -l x
}
tavrel_win=$(printf '%s' "$tavrel" | sed 's|^|Z:|; s|/|\\|g')
converted() { cmp -s "$root/OUT.TXT" <(printf 'a\tb\r\n') || { why="OUT.TXT wrong"; return 1; }; }
exited_0() { [ "$(cat "$root/status")" = 0 ] || { why="exit $(cat "$root/status")"; return 1; }; }
# The case's folder as Path, data.csv, then out.txt once its field is shown.
fill_the_fields() {
  keys -l "$win"
  keys Enter
  keys -l data.csv
  keys Enter
  wait_row 10 '║Output File:[' || return 1
  keys -l out.txt
  keys Enter
}

# Alt with a digit, with - and with = each ends the field it is typed in.
alt_with_keys_other_than_letters() {
  pane 25 "$wine_env $wine_run $tavrel; echo \$? >status; exec sleep 600"
  wait_row 8 '║Path:       [C:\' || return 1
  keys -l "$win"
  keys M-1
  wait_row 9 '║Source File:[' || return 1
  keys -l data.csv
  keys M--
  wait_row 10 '║Output File:[' || return 1
  keys -l out.txt
  keys M-=
  close_on_a_key && wait_status && exited_0 && converted
}

# In a console of 24 rows the frame's bottom row is the buffer's last: the
# prompt of the shell after the program comes on a row of its own below it.
prompt_below_a_picture_that_fills_the_console() {
  pane 24 "$wine_env $wine_run $tavrel; echo \$? >status; printf 'unix\$ '; exec sleep 600"
  wait_row 8 '║Path:       [C:\' || return 1
  fill_the_fields || return 1
  close_on_a_key && wait_status && exited_0 && converted || return 1
  wait_row 24 'unix$' || return 1
  wait_row 23 "╚$rule╝"
}

# A console smaller than the picture: the size notice goes at the end, the
# picture stays where it stood, and its last two rows are left blank for the
# shell (cmd writes an empty line before its prompt); this shell's prompt
# comes on the first of them.
final_picture_in_a_console_of_60_by_20() {
  columns=60 pane 20 "$wine_env $wine_run $tavrel; echo \$? >status; printf 'unix\$ '; exec sleep 600"
  wait_text 'tavrel needs a console window' || return 1
  fill_the_fields || return 1
  close_on_a_key && wait_status && exited_0 && converted || return 1
  wait_row 19 'unix$' || return 1
  wait_row 15 '║Thank you for using a shareware product!' || return 1
  wait_row 1 '╔═══' || return 1
  [ -z "$(row 20)" ] || { why="row 20 was not left blank: $(row 20)"; return 1; }
  # The whole pane: the picture cut at the window's edge on every row above,
  # the prompt alone on the last row but one (the last is left for a shell
  # that writes an empty line first), nothing of the notice anywhere.
  local rows
  mapfile -t rows < <(tmx capture-pane -p)
  local at
  for at in $(seq 1 17); do
    [[ ${rows[$at]} == ║* ]] || { why="row $((at + 1)) is no row of the picture: \"${rows[$at]}\""; return 1; }
  done
  [ "${rows[18]}" = 'unix$' ] || { why="row 19 holds \"${rows[18]}\", not the prompt alone"; return 1; }
  if shows_within 'needs a console'; then why="the size notice stayed"; fi
}

# A screen buffer taller than its window, the window well down in it, as in a
# console that keeps a history: the picture, the close prompt and the cursor
# after it stand in the window, and the prompt after the program below the
# picture. Wine's terminal console shows rows by where they stand in the
# buffer, not in the window, so the console itself is read as well.
looked_at() { [ -s "$root/console.txt" ]; }
console_row() { sed -n "$(($1 + 1))p" "$root/console.txt"; }
picture_in_a_buffer_taller_than_its_window() {
  pane 25 "$wine_env $wine_run $tall_buffer 100 60 '$tavrel_win'; echo \$? >status; printf 'unix\$ '; exec sleep 600"
  wait_row 8 '║Path:       [C:\' || return 1
  wait_row 1 "╔$rule╗" || return 1
  fill_the_fields || return 1
  wait_row 16 '║   Press any key to close this window.' || return 1
  rm -f "$root/console.txt"
  touch "$root/console.ask"
  poll_until looked_at || { why="the console was never looked at"; return 1; }
  local top bottom x y
  read -r _ top bottom _ x y <"$root/console.txt"
  [ "$top" -gt 0 ] && [ $((bottom - top)) = 24 ] || { why="no window down in the buffer: $top to $bottom"; return 1; }
  [ "$(console_row 1)" = "╔$rule╗" ] || { why="the window's first row is \"$(console_row 1)\""; return 1; }
  [ "$(console_row 16)" = '║   Press any key to close this window.                                        ║' ] ||
    { why="the window's row 16 is \"$(console_row 16)\""; return 1; }
  [ "$(console_row 24)" = "╚$rule╝" ] || { why="the window's row 24 is \"$(console_row 24)\""; return 1; }
  [ "$y" = $((top + 15)) ] && [ "$x" = 39 ] ||
    { why="the cursor is at $x,$y, not after the close prompt on row $((top + 15))"; return 1; }
  close_on_a_key && wait_status && exited_0 && converted || return 1
  wait_row 25 'unix$' || return 1
  wait_row 24 "╚$rule╝" || return 1
  wait_row 1 "╔$rule╗"
}

# The same run from cmd, as README.txt tells it: the program's picture in the
# window cmd had, and after it cmd's empty line and prompt.
run_from_cmd() {
  wait_row 3 "$win>" || return 1
  keys -l "$tavrel_win"
  keys Enter
  wait_row 8 '║Path:' || return 1
  fill_the_fields || return 1
}

# In a cmd window shorter than the picture, the frame's top row stays at the
# window's top and cmd's prompt takes the last row: the window does not move.
cmd_in_a_window_of_60_by_20() {
  columns=60 pane 20 "$wine_env $wine_run cmd; exec sleep 600"
  run_from_cmd || return 1
  wait_row 20 "$win>" || return 1
  converted || return 1
  wait_row 1 '╔═══' || return 1
  wait_row 15 '║Thank you for using a shareware product!' || return 1
  [ -z "$(row 19)" ] || { why="cmd's empty line holds: $(row 19)"; return 1; }
  if shows 'tavrel needs'; then why="the size notice stayed"; fi
}

# In a cmd window of 24 rows the picture fills it, so cmd's empty line and
# prompt move it up two rows, as README.txt says.
cmd_in_a_window_of_24_rows() {
  pane 24 "$wine_env $wine_run cmd; exec sleep 600"
  run_from_cmd || return 1
  wait_row 24 "$win>" || return 1
  converted || return 1
  wait_row 22 "╚$rule╝" || return 1
  wait_row 13 '║Thank you for using a shareware product!' || return 1
  [ -z "$(row 23)" ] || { why="cmd's empty line holds: $(row 23)"; return 1; }
}

# The README's keys for the start folder: "." typed over the preset C:\ and
# the rest of it deleted.
path_dot_is_the_start_folder() {
  pane 25 "$wine_env $wine_run $tavrel; echo \$? >status; exec sleep 600"
  wait_row 8 '║Path:       [C:\' || return 1
  keys -l .
  keys DC DC
  wait_row 8 '║Path:       [.                     ]' || return 1
  keys Enter
  keys -l data.csv
  keys Enter
  wait_row 10 '║Output File:[' || return 1
  keys -l out.txt
  keys Enter
  close_on_a_key && wait_status && exited_0 && converted
}

# In cmd at code page 437: the options' text goes through the console's wide
# characters, so names show as dir shows them, not as their UTF-8 bytes read
# in code page 437 (caf├⌐.csv); and a program started from cmd does not wait.
options_in_cmd_at_code_page_437() {
  printf 'x' >"$root/café.csv"
  printf 'x' >"$root/中文.csv"
  pane 60 "$wine_env $wine_run cmd; exec sleep 600"
  wait_row 3 "$win>" || return 1
  keys 'chcp 437' Enter
  keys -l "$tavrel_win --names"
  keys Enter
  wait_grep '  café.csv$' || return 1
  wait_grep '  中文.csv$' || return 1
  keys -l "$tavrel_win /?"
  keys Enter
  wait_text 'Usage: tavrel.exe' || return 1
  wait_text 'Manual: README.txt' || return 1
  rm -f "$root/café.csv" "$root/中文.csv"
  if shows_within '├'; then why="a name went out as bytes"; fi
  if shows '║   Press any key'; then why="a program started from cmd waited"; fi
}

# cmd.exe started the program in its console and reads that console again
# afterwards: keys typed while a conversion runs must not reach it.
keys_typed_during_a_run_are_not_left_to_cmd() {
  # Large enough that the conversion lasts well over the time the keys take.
  yes '"a,b",c,d,e,f,g,h' | head -c 400000000 >"$root/big.csv"
  pane 25 "$wine_env $wine_run cmd; exec sleep 600"
  wait_row 3 "$win>" || return 1
  keys -l "$tavrel_win"
  keys Enter
  wait_row 8 '║Path:       [C:\' || return 1
  keys -l "$win"
  keys Enter
  keys -l big.csv
  keys Enter
  wait_row 10 '║Output File:[' || return 1
  keys out.txt Enter
  wait_row 12 '║% Completed' || return 1
  keys 'echo TYPED' Enter
  if shows '║Thank you'; then
    why="the conversion ended before the keys were typed"
    return 1
  fi
  # The picture moves up a row when cmd gives its prompt.
  wait_text '║Thank you for using a shareware product!' || return 1
  wait_text "$win>" || return 1
  # cmd reads the console: what is typed now reaches it.
  keys 'echo AFTER' Enter
  wait_text AFTER
  if shows '║   Press any key'; then why="a program started from cmd waited"; fi
  rm -f "$root/big.csv"
  if [ -n "$why" ]; then
    :
  elif ! shows AFTER; then
    why="cmd never read the console"
  elif tmx capture-pane -p | grep -q TYPED; then
    why="cmd ran keys typed during the run"
  fi
  [ -z "$why" ]
}

# Standard output sent to a file: the report goes there and is shown on the
# console too, where the key prompt waits for a key.
report_to_a_file_is_seen_on_the_console() {
  rm -f "$root/log"
  pane 25 "$wine_env $wine_run $tavrel >log; echo \$? >status; exec sleep 600"
  wait_row 8 '║Path:       [C:\' || return 1
  keys -l "$win"
  keys Enter
  keys -l missing.csv
  keys Enter
  wait_row 10 'File not found in module TAVREL4  at address' || return 1
  wait_row 12 'Hit any key to return to system' || return 1
  # Measured on purpose: a program that does not wait ends well within it.
  sleep 0.5
  if [ -s "$root/status" ]; then
    why="ended before the key"
    return 1
  fi
  keys x
  wait_status || return 1
  [ "$(cat "$root/status")" = 53 ] || { why="exit $(cat "$root/status")"; return 1; }
  grep -q "^File not found in module TAVREL4  at address" "$root/log" ||
    { why="the log lacks the report"; return 1; }
  ! grep -q "Hit any key" "$root/log" || { why="the prompt went to the log"; return 1; }
}

passed=0
failed=0
for case in alt_with_keys_other_than_letters prompt_below_a_picture_that_fills_the_console \
  final_picture_in_a_console_of_60_by_20 cmd_in_a_window_of_60_by_20 cmd_in_a_window_of_24_rows \
  path_dot_is_the_start_folder \
  options_in_cmd_at_code_page_437 keys_typed_during_a_run_are_not_left_to_cmd \
  report_to_a_file_is_seen_on_the_console picture_in_a_buffer_taller_than_its_window; do
  printf 'a,b\r\n' >"$root/data.csv"
  why=
  if "$case" && [ -z "$why" ]; then
    passed=$((passed + 1))
    echo "ok   $case ($SECONDS s)"
  else
    failed=$((failed + 1))
    echo "FAIL $case: ${why:-failed}"
    tmx capture-pane -p
  fi
done

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
