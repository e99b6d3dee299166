#!/usr/bin/env bash
# Sets up the machine, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs the fuzz targets' smoke runs in a clang build of their own, and runs every test.
# ctest's summary of the main build is the last thing printed.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-debian.sh
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZEKO_FUZZ=ON
cmake --build build-fuzz
(cd build-fuzz && ctest --output-on-failure -L fuzz-smoke)
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEKO_SANITIZE=ON -DZEKO_BUILD_BENCH=OFF
cmake --build build-test
cd build-test
ctest --output-on-failure --parallel "$(nproc)"
