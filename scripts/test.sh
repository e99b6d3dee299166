#!/usr/bin/env bash
# Sets up the machine, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test. ctest's summary is the last thing printed.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-debian.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEKO_SANITIZE=ON -DZEKO_BUILD_BENCH=OFF
cmake --build build-test
cd build-test
ctest --output-on-failure --parallel "$(nproc)"
