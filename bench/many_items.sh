#!/usr/bin/env bash
# Peak memory and time of zeko-repair on a stored archive of many small items (default
# 100,000 items of 1 KiB), next to `unrar x`. The cost per item, not per byte, is what this
# measures. Usage: bash bench/many_items.sh [COUNT]; BENCH_DIR=/dev/shm/x keeps the files
# in memory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-100000}
work=${BENCH_DIR:-${TMPDIR:-/tmp}/zeko-many}
mkdir -p "$work"
work=$(mktemp -d "$work/run-XXXXXX")
trap 'rm -rf "$work"' EXIT

bash "$root/scripts/setup-debian.sh"
missing=()
for p in unrar time; do dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" > /dev/null; fi

cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEKO_BUILD_TESTS=OFF -DZEKO_BUILD_BENCH=ON > /dev/null
cmake --build "$root/build-bench" --target zeko-repair bench_archives > /dev/null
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
