#!/usr/bin/env bash
# Installs everything ZEKO needs to build and test on Debian 12, as root.
# Safe to run again: it returns at once when every package is already there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libicu-dev libssl-dev
  qt6-base-dev qt6-svg-dev qtkeychain-qt6-dev
  libunrar-dev
  librsvg2-bin dpkg-dev
  desktop-file-utils appstream lintian groff-base shared-mime-info
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages (${missing[*]}); run this script as root" >&2
  exit 1
fi

# libunrar lives in Debian's non-free component; add it to the existing
# entries rather than naming a mirror ourselves.
enable_non_free() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    grep -q '^URIs:.*debian' "$f" || continue
    sed -i -E '/^Components:/{/(^|[[:space:]])non-free([[:space:]]|$)/!s/$/ non-free/}' "$f"
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -i -E '/^deb(-src)?[[:space:]].*debian/{/[[:space:]]non-free([[:space:]]|$)/!s/[[:space:]]main([[:space:]]|$)/ main non-free\1/}' /etc/apt/sources.list
  fi
}

enable_non_free
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
