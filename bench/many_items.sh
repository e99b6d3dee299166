#!/usr/bin/env bash
# Peak memory and time of zeko-repair on a stored archive of many small items (default
# 100,000 items of 1 KiB), next to `unrar x`. The cost per item, not per byte, is what this
# measures. Usage: bash bench/many_items.sh [COUNT]; BENCH_DIR=/dev/shm/x keeps the files
# in memory.
set -euo pipefail
count=${1:-100000}
source "$(dirname "$0")/bench_setup.sh"
bench_setup zeko-many unrar time
"$root/build-bench/bench/bench_archives" make-many "$work" "$count"

measure() {
  local name=$1 out=$2
  shift 2
  rm -rf "$out"
  mkdir -p "$out"
  /usr/bin/time -f "$name: %e s, peak %M KiB" "$@" > /dev/null 2> "$work/time.txt" || true
  tail -n 1 "$work/time.txt"
}
measure zeko-repair "$work/zeko" "$root/build-bench/cli/zeko-repair" -q -o "$work/zeko" "$work/many.rar"
measure "unrar x" "$work/unrar" unrar x -idq -o+ "$work/many.rar" "$work/unrar/"
