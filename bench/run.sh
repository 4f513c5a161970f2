#!/usr/bin/env bash
# The converter's cost beside the cost of starting any process: instructions
# (callgrind over the whole process), wall time of 1000 runs, and how time and
# peak memory grow with the sheet. Run it as `make bench`.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/build/mep2mec"
command -v taskset >/dev/null || taskset() { shift 2; "$@"; }
work=$(mktemp -d "${TMPDIR:-/tmp}/mep2mec-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
g++ -O2 -o "$work/spawnloop" "$root/bench/spawnloop.cpp"
g++ -O2 -o "$work/replace" "$root/bench/replace.cpp"
g++ -O2 -o "$work/batchfloor" "$root/bench/batchfloor.cpp"
cp "$root/examples/kestrel.mep" "$root/examples/kestrel.mtf" "$work/"
cd "$work"

# A sheet whose 78 critical lines all start "(R) " and match nothing: 78 x 52
# trace lines, the rear search's worst case. `lines N COUNT` writes a sheet
# whose count line says COUNT, followed by N filler lines.
header() {
  printf 'Worst case\nMech WC-1 Worst Case\n\n\n\n\n\n\nInner Sphere\n3055\nBiped\n50\nXL\nDouble\nStandard\nStandard\n5\n3\n10\n\n\n\n\n'
  for loc in HD LA LT LTr CT CTr RT RTr RA LL RL; do printf '%s10        08\n' "${loc:0:2}"; done
}
{ header; printf '0\n\n\n\n'; for i in $(seq 78); do printf '%2d CT  (R) Nothing here\n' "$((i % 12 + 1))"; done; } > worst.mep
lines() {
  { header; printf '%s\n' "$2"; awk -v n="$1" 'BEGIN { for (i = 0; i < n; i++) print "filler line of a sheet" }'; printf '\n\n\n'; tail -n 80 kestrel.mep; } > "skip$1.mep"
}

# Section 1 counts in a fixed small environment, the same wherever it runs:
# only the locale variables the programs read (env -i). The C library's start
# reads every variable, so it is counted again with 100 more.
fixed=(env -i LC_ALL=C.UTF-8 LC_CTYPE=C.UTF-8 LANG=C.UTF-8)
larger=("${fixed[@]}")
for i in $(seq 100); do larger+=("BENCH_VARIABLE_$i=/usr/local/share/bench/value/number/$i"); done
valgrind=$(command -v valgrind)
environment=("${fixed[@]}")
# Status 2 is a file written with a warning, as for the worst sheet.
instructions() {
  { "${environment[@]}" "$valgrind" --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null || [ $? -eq 2 ]; } |
    awk '/Collected/ {print $4}'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# "target <= LIMIT", and whether the figure meets it.
target() { awk -v v="$1" -v t="$2" 'BEGIN { printf "target <= %s, %s", t, v <= t ? "met" : "NOT MET" }'; }
envBytes() { "$@" /usr/bin/env | wc -c; }
# BENCH_SECTIONS="4" (numbers apart by blanks) runs those sections alone;
# every section runs by default. The bodies stay at the left margin.
section() { [ -z "${BENCH_SECTIONS:-}" ] || [[ " $BENCH_SECTIONS " == *" $1 "* ]]; }

echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores, $(uname -sr)"
if section 1; then
echo
echo "1. instructions per whole process (valgrind callgrind)"
echo "   in a fixed environment: LC_ALL, LC_CTYPE and LANG (C.UTF-8) alone, $(envBytes "${fixed[@]}") bytes"
t=$(instructions /bin/true)
rm -f KTR-5S.mec; e=$(instructions "$bin" kestrel)
r=$(instructions "$bin" kestrel)
w=$(instructions "$bin" worst)
u=$(instructions "$root/build/mtf2mep" kestrel.mtf)
printf '   %-34s %10s\n' "/bin/true" "$t"
printf '   %-34s %10s   ratio %s   %s\n' "mep2mec kestrel (example)" "$e" "$(ratio "$e" "$t")" "$(target "$(ratio "$e" "$t")" 0.83)"
printf '   %-34s %10s   ratio %s\n' "mep2mec kestrel, its file replaced" "$r" "$(ratio "$r" "$t")"
printf '   %-34s %10s   ratio %s, %s x the example   %s\n' "mep2mec worst (78 x 52 traces)" "$w" "$(ratio "$w" "$t")" \
  "$(ratio "$w" "$e")" "$(target "$(ratio "$w" "$e")" 2.1)"
printf '   %-34s %10s   %s x the example   %s\n' "mtf2mep kestrel.mtf (the unit)" "$u" "$(ratio "$u" "$e")" \
  "$(target "$(ratio "$u" "$e")" 2)"
environment=("${larger[@]}")
echo "   with 100 more variables, $(envBytes "${larger[@]}") bytes"
t=$(instructions /bin/true)
rm -f KTR-5S.mec; e=$(instructions "$bin" kestrel)
printf '   %-34s %10s\n' "/bin/true" "$t"
printf '   %-34s %10s   ratio %s   %s\n' "mep2mec kestrel (example)" "$e" "$(ratio "$e" "$t")" "$(target "$(ratio "$e" "$t")" 0.88)"
environment=("${fixed[@]}")
# The system calls of one conversion, by name, as strace counts them.
if command -v strace >/dev/null; then
  strace -c -o syscalls.txt "$bin" kestrel >/dev/null
  echo "   system calls of mep2mec kestrel (strace -c): $(awk '$NF == "total" {print $4}' syscalls.txt) in all"
  awk '/^-/ {n++; next} n == 1 && NF >= 5 {printf "%s %s\n", $NF, $4}' syscalls.txt | sort |
    awk '{printf "%s%s %s", NR == 1 ? "     " : ", ", $1, $2} END {print ""}' | fold -s -w 100 | sed '2,$s/^/     /'
fi
fi

if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  mem=$(mktemp -d /dev/shm/mep2mec-bench-XXXXXX)
  trap 'rm -rf "$work" "$mem"' EXIT
fi
if section 2; then
echo
echo "2. wall time of 1000 runs in a row, alternating, median of 5"
# Each conversion replaces KTR-5S.mec by rename, which a disk file system may
# make cost more than the whole process; a memory-backed folder shows the
# program's own cost. Both are measured where both exist.
wall() {
  local dir=$1 label=$2
  [ "$dir" = "$work" ] || cp kestrel.mep worst.mep "$dir/"
  : > "$dir/true.times"; : > "$dir/conv.times"; : > "$dir/worst.times"
  for rep in 1 2 3 4 5; do
    (cd "$dir" && "$work/spawnloop" 1000 /bin/true | cut -d' ' -f1 >> true.times)
    (cd "$dir" && "$work/spawnloop" 1000 "$bin" kestrel | cut -d' ' -f1 >> conv.times)
    (cd "$dir" && "$work/spawnloop" 1000 "$bin" worst | cut -d' ' -f1 >> worst.times)
  done
  local tt tc tw
  tt=$(median < "$dir/true.times"); tc=$(median < "$dir/conv.times"); tw=$(median < "$dir/worst.times")
  echo "   in $label ($(df -T "$dir" | awk 'NR == 2 {print $2}'))"
  printf '   %-34s %8.3f s\n' "/bin/true x 1000" "$tt"
  printf '   %-34s %8.3f s   ratio %s\n' "mep2mec kestrel x 1000" "$tc" "$(ratio "$tc" "$tt")"
  printf '   %-34s %8.3f s   ratio %s\n' "mep2mec worst x 1000" "$tw" "$(ratio "$tw" "$tt")"
  local cost; cost=($("$work/replace" "$dir"))
  printf '   %-34s %8s us, rename over the old file %s us\n' "file system: create and write" "${cost[0]}" "${cost[1]}"
  printf '   %-34s %8s us (synced file, rename, synced folder)\n' "durable replace, as written" "${cost[2]}"
  printf '   %-34s %8s us\n' "plain replace, for comparison" "$(awk -v a="${cost[0]}" -v b="${cost[1]}" 'BEGIN { printf "%.1f", a + b }')"
}
wall "$work" "$work"
[ -z "${mem:-}" ] || wall "$mem" "a memory-backed folder"
fi

if section 3; then
echo
echo "3. growth with the sheet: one run each"
printf '   %-44s %12s %12s %10s\n' "sheet" "bytes" "instructions" "peak KiB"
grow() {
  local name=$1 what=$2
  local size; size=$(stat -c %s "$name.mep")
  local ins; ins=$(instructions "$bin" "$name")
  local rss; rss=$(./spawnloop 1 "$bin" "$name" | cut -d' ' -f2)
  printf '   %-44s %12s %12s %10s\n' "$what" "$size" "$ins" "$rss"
}
for n in 0 1000 10000 32767; do lines "$n" "$n"; grow "skip$n" "count $n: skips $n filler lines"; done
# The count keeps its low 16 bits: 100000 becomes -31072 (nothing skipped)
# and 1000000 becomes 16960.
lines 100000 100000; grow skip100000 "count 100000 (skips none), 10^5 lines follow"
lines 16960 1000000; grow skip16960 "count 1000000 (skips 16960)"
{ head -c $((100 * 1024 * 1024)) /dev/zero | tr '\0' 'x'; printf '\n'; tail -n +2 kestrel.mep; } > huge.mep
grow huge "one line of 100 MB, then the example"
{ head -c $((10 * 1024 * 1024)) /dev/zero | tr '\0' '\r'; printf '\n'; tail -n +2 kestrel.mep; } > returns.mep
grow returns "one line of 10 MB of CR, then the example"
fi

if section 4; then
echo
echo "4. mepbatch: sheets converted per second, in one process on one core"
mkdir -p batch/in batch/out
for i in $(seq 2000); do sed "2s/KTR-5S/K$i/" kestrel.mep > "batch/in/s$i.mep"; done
start=$(date +%s.%N)
taskset -c 0 "$root/build/mepbatch" -o batch/out batch/in > batch/log
end=$(date +%s.%N)
tail -n 1 batch/log | sed 's/^/   /'
awk -v s="$start" -v e="$end" 'BEGIN { printf "   2000 sheets in %.3f s: %.0f sheets per second\n", e - s, 2000 / (e - s) }'
# The same 2000 sheets beside the floor of any durable batch (bench/batchfloor.cpp:
# read, temporary file, one syncfs a group, renames, one folder sync), each
# into an empty folder. The two alternate, taking turns at going first, and
# the file system is synced before each run, so that no run's syncs also
# write the removal of the files before it. BENCH_BATCH_RUNS pairs (9 by
# default): the medians, their ratio against the target, and beside it each
# pair's ratio, as their median and range.
cp "$root/examples/KTR-5S.mec" batch/
floor() {
  local dir=$1 label=$2 runs=${BENCH_BATCH_RUNS:-9}
  [ "$dir" = "$work" ] || { rm -rf "$dir/batch"; cp -r batch "$dir/"; }
  : > "$dir/floor.times"; : > "$dir/mepbatch.times"; : > "$dir/pair.ratios"
  local rep first second tf tb
  for rep in $(seq "$runs"); do
    if [ $((rep % 2)) -eq 1 ]; then first=floor second=mepbatch; else first=mepbatch second=floor; fi
    for which in "$first" "$second"; do
      rm -rf "$dir/batch/out" && mkdir "$dir/batch/out" && sync
      if [ "$which" = floor ]; then
        (cd "$dir/batch" && taskset -c 0 "$work/spawnloop" 1 "$work/batchfloor" in out KTR-5S.mec | cut -d' ' -f1 >> ../floor.times)
      else
        (cd "$dir/batch" && taskset -c 0 "$work/spawnloop" 1 "$root/build/mepbatch" -o out in | cut -d' ' -f1 >> ../mepbatch.times)
      fi
    done
    tf=$(tail -n 1 "$dir/floor.times"); tb=$(tail -n 1 "$dir/mepbatch.times")
    ratio "$tb" "$tf" >> "$dir/pair.ratios"; echo >> "$dir/pair.ratios"
  done
  tf=$(median < "$dir/floor.times"); tb=$(median < "$dir/mepbatch.times")
  local pairs low high
  pairs=$(median < "$dir/pair.ratios"); low=$(sort -g "$dir/pair.ratios" | head -n 1); high=$(sort -g "$dir/pair.ratios" | tail -n 1)
  echo "   beside the batch floor, in $label ($(df -T "$dir" | awk 'NR == 2 {print $2}')), median of $runs"
  printf '   %-34s %8.3f s\n' "batch floor, 2000 files" "$tf"
  printf '   %-34s %8.3f s   ratio %s   %s\n' "mepbatch, 2000 sheets" "$tb" "$(ratio "$tb" "$tf")" \
    "$(target "$(ratio "$tb" "$tf")" 1.05)"
  printf '   %-34s %8s     median %s, from %s to %s\n' "the ratio of each pair" "" "$pairs" "$low" "$high"
}
floor "$work" "the disk"
[ -z "${mem:-}" ] || floor "$mem" "a memory-backed folder"
# What a sheet costs the batch in instructions: 200 sheets and 1 sheet, the
# difference over 199 (the process's start and end counted out).
mkdir -p batch/cg200 batch/cg1 batch/cg-out200 batch/cg-out1
cp batch/in/s1.mep batch/cg1/
for i in $(seq 200); do cp "batch/in/s$i.mep" batch/cg200/; done
one=$(instructions "$root/build/mepbatch" -o batch/cg-out1 batch/cg1)
many=$(instructions "$root/build/mepbatch" -o batch/cg-out200 batch/cg200)
awk -v a="$one" -v b="$many" 'BEGIN { printf "   instructions a sheet in the batch       %8.0f (callgrind, 200 sheets against 1)\n", (b - a) / 199 }'
# The same design as an MTF unit goes through its sheet in memory first.
mkdir -p mtf/sheets mtf/units mtf/sheets-out mtf/units-out
for i in $(seq 1000); do
  sed "2s/KTR-5S/K$i/" kestrel.mep > "mtf/sheets/s$i.mep"
  sed "s/^model:KTR-5S/model:K-$i/" "$root/examples/kestrel.mtf" > "mtf/units/u$i.mtf"
done
rate() {
  local from=$1 start end
  start=$(date +%s.%N)
  taskset -c 0 "$root/build/mepbatch" -o "mtf/$from-out" "mtf/$from" > "mtf/$from.log"
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f %.0f\n", e - s, 1000 / (e - s) }'
}
read -r sheetTime sheetRate < <(rate sheets)
read -r unitTime unitRate < <(rate units)
printf '   1000 sheets in %.3f s: %d sheets per second\n' "$sheetTime" "$sheetRate"
awk -v t="$unitTime" -v r="$unitRate" -v s="$sheetRate" \
  'BEGIN { printf "   1000 MTF units in %.3f s: %d units per second, ratio %.2f\n", t, r, r / s }'
tail -n 1 mtf/units.log | sed 's/^/   /'
# A unit whose chassis is megabytes long: its name is fitted to the sheet's
# line in time linear in its length.
for mb in 1 3; do
  { printf 'chassis:'; head -c $((mb << 20)) /dev/zero | tr '\0' K; printf '\n'; tail -n +2 "$root/examples/kestrel.mtf"; } > "mtf/long$mb.mtf"
  start=$(date +%s.%N)
  "$root/build/mtf2mep" "mtf/long$mb.mtf" > /dev/null 2>&1 || [ $? -eq 2 ]
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" -v mb="$mb" 'BEGIN { printf "   an MTF unit with a %d MB chassis: %.3f s\n", mb, e - s }'
done
fi

if section 5; then
echo
echo "5. the page in headless Chromium: its size, opening it, a batch in it beside mepbatch and a bare page, and 10,000 sheets"
node "$root/bench/web.js"
fi
