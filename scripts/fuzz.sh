#!/usr/bin/env bash
# Runs one fuzz target for longer than the smoke run: bash scripts/fuzz.sh TARGET [SECONDS]
# (default 600). The corpus it grows and any failing input stay outside the repository, in
# $ZEKO_FUZZ_WORK (default ~/.cache/zeko-fuzz)/TARGET; the seeds are read, never changed.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 TARGET [SECONDS]   (targets: $(sed -n 's/^zeko_fuzz_target(\([a-z0-9_]*\).*/\1/p' tests/fuzz/CMakeLists.txt | tr '\n' ' '))" >&2
  exit 64
fi
target=$1
seconds=${2:-600}

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZEKO_FUZZ=ON >/dev/null
cmake --build build-fuzz --target "$target" zeko_fuzz_seeds
(cd build-fuzz && ctest -R '^fuzz_seeds$' >/dev/null)

binary=$PWD/build-fuzz/tests/fuzz/$target
[ -f "$binary.flags" ] || { echo "no fuzz target $target" >&2; exit 64; }
mapfile -t flags <"$binary.flags"
seeds=()
while read -r dir; do [ -d "$dir" ] && seeds+=("$dir"); done <"$binary.seeds"

work=${ZEKO_FUZZ_WORK:-$HOME/.cache/zeko-fuzz}/$target
mkdir -p "$work/corpus" "$work/artifacts"
# libFuzzer writes its worker's log (fuzz-0.log) into the current directory.
cd "$work"
exec "$binary" "${flags[@]}" -max_total_time="$seconds" -jobs=1 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus" "${seeds[@]}"
