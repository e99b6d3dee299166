#!/usr/bin/env bash
# Sets up the machine, builds ZEKO for release and makes its Debian package, as root:
#   bash scripts/package.sh
# Prints lintian's findings on standard error and the path of the package on standard output.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-release

bash "$root/scripts/setup-debian.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DZEKO_BUILD_TESTS=OFF -DZEKO_BUILD_BENCH=OFF > /dev/null
cmake --build "$build" > /dev/null
rm -rf "$build/package"
cpack --config "$build/CPackConfig.cmake" -B "$build/package" > "$build/cpack.log" 2>&1 ||
  { cat "$build/cpack.log" >&2; exit 1; }
deb=$(find "$build/package" -maxdepth 1 -name 'zeko_*.deb')
{ lintian --fail-on error "$deb" 2> /dev/null; } >&2
echo "$deb"
