#!/usr/bin/env bash
# Installs ZEKO's Debian package on this machine with apt, as root, and runs the installed
# programs on the bundled sample:
#   bash scripts/install-package.sh [PACKAGE.deb]
# Without a package it makes one first (scripts/package.sh). It changes the machine, so it is
# no part of the tests; run it on a machine or container meant for it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ "$(id -u)" -ne 0 ]; then
  echo "install-package: installing needs root" >&2
  exit 1
fi
deb=$(realpath "${1:-$(bash "$root/scripts/package.sh")}")

echo "== apt-get install $deb"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q > /dev/null
apt-get install -y -q --reinstall "$deb"

echo "== dpkg -s zeko"
dpkg -s zeko | grep -E '^(Status|Version|Depends):'

echo "== the installed programs"
command -v zeko zeko-repair
zeko-repair --version
zeko --version

echo "== zeko-repair on the bundled sample"
sample=/usr/share/doc/zeko/examples/damaged-sample.rar
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
zeko-repair -o "$out/recovered" "$sample" || status=$?
echo "exit status $status"
# Every item of the sample can be recovered whole, despite the damage done to it.
[ "$status" -eq 0 ] || exit 1
(cd "$out/recovered" && find . -type f | sort)

echo "== the desktop and the manual"
# The desktop's "Open With" list, where this machine keeps one (desktop-file-utils).
if command -v update-desktop-database > /dev/null; then
  grep -E '^(application/vnd\.rar|application/x-rar-volume)=.*zeko\.desktop' /usr/share/applications/mimeinfo.cache
fi
man -w zeko zeko-repair
echo "installed and working"
