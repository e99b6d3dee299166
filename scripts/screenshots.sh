#!/usr/bin/env bash
# Renders every window of the program into docs/screenshots under a virtual X server, in
# English and German, and the Repair and Options pages in Japanese, Arabic, Russian and Hindi.
# Installs the X server and the fonts those scripts need; they are needed for the pictures only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup-debian.sh"
missing=()
for p in xvfb xauth fonts-noto-cjk fonts-noto-core; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" > /dev/null; fi
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEKO_BUILD_TESTS=OFF -DZEKO_BUILD_BENCH=OFF > /dev/null
cmake --build "$root/build" --target zeko_screenshots > /dev/null
xvfb-run -a -s "-screen 0 1280x1024x24" "$root/build/app/zeko_screenshots" "$root/docs/screenshots" "$root/examples/damaged-sample.rar"
