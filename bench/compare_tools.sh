#!/usr/bin/env bash
# Times zeko-repair side by side with `unrar x -kb` and `7z x` on a large archive of compressed
# items from the sample corpus, a large stored archive in memory and on disk, its damaged
# copies and an archive of many small items, in both formats, and zeko-repair's scan of random
# bytes; prints a Markdown table. The inputs are made on disk (DISK_DIR, default /var/tmp) and
# each case that runs in memory gets a copy of its own only while it runs, so that no more
# than one case's files are ever held in RAM.
# Usage: bash bench/compare_tools.sh [SIZE_MIB]       (the stored archive, default 1024)
#        RUNS=3 CASES="compressed many" FORMATS=rar5 bash bench/compare_tools.sh 256
# Every setting is listed at the top of bench/compare_tools.py.
set -euo pipefail
BENCH_DIR=${DISK_DIR:-/var/tmp}
source "$(dirname "$0")/bench_setup.sh"
# p7zip-full alone has no RAR codec; p7zip-rar (non-free, enabled by setup-debian.sh) adds it.
bench_setup zeko-compare unrar p7zip-full p7zip-rar time
python3 "$root/bench/compare_tools.py" "$root" "$work" "${1:-1024}"
