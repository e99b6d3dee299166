#!/usr/bin/env bash
# Times zeko-repair against `unrar x -kb` and `7z x` on one large stored archive and three
# damaged copies of it: wall time (median of three runs), peak memory, and how many items
# each tool got back intact. Every file of the run, the rebuilt archive of zeko-repair
# included, lies in one work directory: BENCH_DIR=/dev/shm/x measures in memory, the
# default ($TMPDIR) on whatever holds it. FORMAT=rar5 makes the archives in the RAR 5.0
# format. Usage: bash bench/compare_tools.sh [SIZE_MIB] (default 1024).
set -euo pipefail
size=${1:-1024}
source "$(dirname "$0")/bench_setup.sh"
bench_setup zeko-compare unrar p7zip-full time
tool="$root/build-bench/bench/bench_archives"
echo "Making a ${size} MiB stored ${FORMAT:-rar4} archive and its damaged copies in $work"
"$tool" make "$work/in" "$size" ${FORMAT:-}
items=$(wc -l < "$work/in/manifest.tsv")

# run OUTDIR COMMAND...: prints the median seconds of three runs, the peak KiB and the
# items the last run got back intact
run() {
  local out=$1; shift
  local times=() peak=0 seconds kib
  for _ in 1 2 3; do
    rm -rf "$out"; mkdir -p "$out"
    sync
    cat "$work"/in/*.rar > /dev/null   # every tool starts from the page cache
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" > /dev/null 2>&1 || true
    read -r seconds kib < <(tail -n 1 "$work/time")
    times+=("$seconds"); [ "$kib" -gt "$peak" ] && peak=$kib
  done
  echo "$(printf '%s\n' "${times[@]}" | sort -n | sed -n 2p) $peak $("$tool" count "$work/in/manifest.tsv" "$out")"
}

printf '\n%-20s %-12s %10s %12s %10s\n' input tool seconds "peak MiB" intact
for input in intact destroyed-start broken-header truncated-end; do
  archive="$work/in/$input.rar"
  for t in zeko unrar 7z; do
    case $t in
      zeko)  result=$(run "$work/out" "$root/build-bench/cli/zeko-repair" -q --temp-dir "$work" -o "$work/out" "$archive") ;;
      unrar) result=$(run "$work/out" unrar x -kb -y -o+ -idq "$archive" "$work/out/") ;;
      7z)    result=$(run "$work/out" 7z x -y -bd "-o$work/out" "$archive") ;;
    esac
    read -r seconds kib intact <<< "$result"
    printf '%-20s %-12s %10s %12.1f %6s/%s\n' "$input" "$t" "$seconds" "$(awk "BEGIN { print $kib / 1024 }")" "$intact" "$items"
    eval "${t//7z/sevenzip}_${input//-/_}=$seconds"
  done
done
rm -rf "$work/out"
echo
ratio() { awk "BEGIN { printf \"%.2f\", $1 / ($2 > 0 ? $2 : 0.01) }"; }
echo "Time of zeko-repair against the others (a tool that gives up at once makes a large ratio):"
for input in intact destroyed_start broken_header truncated_end; do
  z="zeko_$input" u="unrar_$input" s="sevenzip_$input"
  printf '  %-16s / unrar %6s   / 7z %6s\n' "$input" "$(ratio "${!z}" "${!u}")" "$(ratio "${!z}" "${!s}")"
done
