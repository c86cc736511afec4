#!/usr/bin/env bash
# Times the whole program against the usual shell tools on one page-cached CSV.
#
#   bench/compare.sh SIZE_MB        (1 MB = 2^20 bytes; 4K, 64K: KiB, for short sources)
#
# Generates a CSV of that size (quoted fields holding commas and doubled quotes,
# numbers, dates, CR LF), reads it into the page cache, then runs tavrel
# (headless: piped keys, no controlling terminal), tr, sed, a python3
# bytes.translate loop, cat and dd bs=1M, RUNS times each (default 5),
# interleaved, every output a fresh file, and prints a table of medians, the
# ratios against the peers taken round by round, peak memory and the CPU time
# of a tavrel that waits at a field. tavrel's output must equal python's.
#
# For short sources (4K, 64K) the start of each command counts: tavrel's rounds
# include the printf and the setsid that run it headless, which take about as
# long as a dd of 4 KiB, so its ratios there are higher than the program's own.
#
# Environment: TAVREL (the program; default build-bench/app/tavrel, else the
# engine driver build-bench/bench/convert_driver), RUNS, TOOLS (a subset, tavrel
# first; default "tavrel tr sed python cat dd"), WORK (a folder to use, on the
# file system to measure; default a fresh one under TMPDIR), ONE_CPU=1 (every
# command on the same one CPU, the first this shell may use, with taskset).
set -euo pipefail
export LC_ALL=C

size_arg=${1:?usage: compare.sh SIZE_MB}
case $size_arg in
  *K) size_bytes=$(( ${size_arg%K} << 10 )) ;;
  *) size_bytes=$(( size_arg << 20 )) ;;
esac
size_mb=$(awk -v b="$size_bytes" 'BEGIN { printf "%g", b / 1048576 }')
runs=${RUNS:-5}
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build-bench}

program=${TAVREL:-}
if [ -z "$program" ]; then
  if [ -x "$build/app/tavrel" ]; then program=$build/app/tavrel; else program=$build/bench/convert_driver; fi
fi
program=$(readlink -f "$program")
[ -x "$program" ] || { echo "compare.sh: no program at $program (build with -DTAVREL_BENCH=ON)" >&2; exit 1; }
case $(basename "$program") in
  *driver*) run_tavrel="'$program' big.csv out.txt" ;;
  *) run_tavrel="printf '\\rbig.csv\\rout.txt\\r' | setsid '$program' >/dev/null" ;;
esac

work=${WORK:-$(mktemp -d "${TMPDIR:-/tmp}/tavrel-compare.XXXXXX")}
mkdir -p "$work"
cleanup() { rm -f "$work"/big.csv "$work"/OUT.TXT "$work"/out.* "$work"/rss "$work"/keys; rmdir "$work" 2>/dev/null || true; }
trap cleanup EXIT
cd "$work"

# A few MB of varied records, repeated to the size asked for: realistic bytes
# without spending minutes in the generator.
python3 - "$size_bytes" <<'EOF'
import random, sys
size = int(sys.argv[1])
rng = random.Random(7)
names = ['Smith, John', "O'Neil, Mary", 'Lee', 'Garcia, Ana', 'Brown "Bud"', 'Nguyen, T.']
streets = ['12 Main St, Apt 4', 'Old Mill Road', '5th Ave', 'Rue de la Paix, 3', 'Hauptstrasse 1']
rows = []
for i in range(1, 60000):
    name = rng.choice(names).replace('"', '""')
    rows.append('%d,"%s","%s",%d.%02d,2024-%02d-%02d,%d\r\n' % (
        i, name, rng.choice(streets), rng.randrange(100000), rng.randrange(100),
        rng.randrange(1, 13), rng.randrange(1, 29), rng.randrange(1000)))
chunk = ''.join(rows).encode()
with open('big.csv', 'wb') as f:
    left = size
    while left > 0:
        f.write(chunk[:left])
        left -= min(left, len(chunk))
EOF
cat big.csv > /dev/null
cat big.csv > /dev/null

read -r -d '' python_loop <<'EOF' || true
import sys
table = bytes.maketrans(b',', b'\t')
with open('big.csv', 'rb') as src, open('out.py', 'wb') as dst:
    while chunk := src.read(1 << 20):
        dst.write(chunk.translate(table, b'"'))
EOF

pin=()
if [ "${ONE_CPU:-0}" = 1 ]; then
  cpu=$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')
  pin=(taskset -c "$cpu")
fi

read -r -a tools <<< "${TOOLS:-tavrel tr sed python cat dd}"
[ "${tools[0]}" = tavrel ] || { echo "compare.sh: TOOLS must start with tavrel" >&2; exit 1; }
declare -A command output
command[tavrel]=$run_tavrel;                               output[tavrel]=OUT.TXT
command[tr]="tr , '\\t' < big.csv | tr -d '\"' > out.tr";  output[tr]=out.tr
command[sed]="sed 's/,/\\t/g; s/\"//g' big.csv > out.sed"; output[sed]=out.sed
command[python]="python3 -c \"\$python_loop\"";            output[python]=out.py
command[cat]="cat big.csv > out.cat";                      output[cat]=out.cat
command[dd]="dd if=big.csv of=out.dd bs=1M status=none";   output[dd]=out.dd
export python_loop

declare -A times
for ((r = 1; r <= runs; r++)); do
  for tool in "${tools[@]}"; do
    rm -f "${output[$tool]}"
    sync  # the last run's write-back must not land on this one
    start=$(date +%s%N)
    "${pin[@]}" bash -c "${command[$tool]}" || { echo "compare.sh: $tool failed" >&2; exit 1; }
    end=$(date +%s%N)
    times[$tool]+="$(( (end - start) / 1000 )) "
  done
done

[ -f out.py ] || bash -c "${command[python]}"
cmp -s OUT.TXT out.py || { echo "compare.sh: tavrel's output differs from python's" >&2; exit 1; }

# Peak memory in one more run of its own.
rm -f OUT.TXT
if [ -x /usr/bin/time ]; then
  "${pin[@]}" /usr/bin/time -v -o rss bash -c "exec $run_tavrel"
  rss_kib=$(awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' rss)
else
  rss_kib=$(python3 -c '
import resource, subprocess, sys
subprocess.run(["bash", "-c", sys.argv[1]], check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "exec $run_tavrel")
fi

# CPU time of a tavrel waiting in the Path field: keys from a pipe that stays
# open, two seconds of waiting, in clock ticks of utime + stime.
rm -f keys
mkfifo keys
(cd "$work" && exec setsid "$program" < keys > /dev/null 2>&1) &
waiting=$!
exec 3> keys
printf 'C:' >&3
sleep 0.5
ticks() { awk '{ print $14 + $15 }' "/proc/$waiting/stat"; }
idle_before=$(ticks)
sleep 2
idle_ticks=$(( $(ticks) - idle_before ))
exec 3>&-
wait "$waiting" 2>/dev/null || true

median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The median over the rounds of one command's time divided by the other's.
ratio() {
  paste -d' ' <(echo "${times[$1]}" | tr ' ' '\n' | grep .) <(echo "${times[$2]}" | tr ' ' '\n' | grep .) |
    awk '{ print $1 / $2 }' | median
}
has() { [[ " ${tools[*]} " == *" $1 "* ]]; }

where=$(stat -f -c %T .)
cpus=$([ ${#pin[@]} -gt 0 ] && echo "one CPU (${pin[*]})" || echo "$(nproc) CPUs")
echo "$size_arg CSV ($size_mb MB, 1 MB = 2^20 bytes), page-cached, on $where, $cpus; median of $runs interleaved runs"
echo "program: $program"
echo
echo "| command | median s | MB/s | time / tavrel's |"
echo "|---|---:|---:|---:|"
tavrel_us=$(echo "${times[tavrel]}" | median)
for tool in "${tools[@]}"; do
  us=$(echo "${times[$tool]}" | median)
  awk -v t="$tool" -v us="$us" -v base="$tavrel_us" -v mb="$size_mb" \
    'BEGIN { printf "| %s | %.3f | %.0f | %.2f |\n", t, us / 1e6, mb / (us / 1e6), us / base }'
done
echo
echo "tavrel peak RSS: $((rss_kib / 1024)) MiB ($rss_kib KiB); output equals python's"
echo "tavrel waiting at a field: $idle_ticks clock ticks of CPU in 2 s"
echo
echo "Ratios, median over the rounds (goals in brackets):"
if [ ${#pin[@]} -gt 0 ]; then
  has dd && echo "  tavrel / dd bs=1M, same CPU: $(ratio tavrel dd) (at most 1.05)"
else
  has cat && echo "  tavrel / cat: $(ratio tavrel cat) (at most 1.0 for large sources)"
  has dd && echo "  tavrel / dd bs=1M: $(ratio tavrel dd) (at most 1.3 for short sources)"
  has tr && echo "  tr / tavrel: $(ratio tr tavrel)"
fi
echo "  peak RSS: $rss_kib KiB (under 16384); CPU while waiting at a field: $idle_ticks ticks (0)"
