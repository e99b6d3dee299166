#!/usr/bin/env bash
# Sets up the machine, builds zeko-repair, and repairs the bundled damaged sample, or the
# archives and options given: bash scripts/run.sh [OPTIONS] [ARCHIVE...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/setup-debian.sh"
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DZEKO_BUILD_TESTS=OFF -DZEKO_BUILD_BENCH=OFF > /dev/null
cmake --build "$root/build-release" --target zeko-repair > /dev/null

if [ $# -eq 0 ]; then
  sample="$root/examples/damaged-sample.rar"
  echo "No archive given: repairing the bundled sample $sample,"
  echo "whose first bytes and third file header were destroyed on purpose."
  echo
  set -- "$sample"
fi
exec "$root/build-release/cli/zeko-repair" "$@"
