# Sourced by the benchmark scripts: sets up the machine and the tools they compare with,
# builds the Release binaries into build-bench, and makes a fresh work directory that is
# removed on exit. Usage: bench_setup WORK_NAME PACKAGE...; sets $root and $work.
bench_setup() {
  local name=$1
  shift
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  work=${BENCH_DIR:-${TMPDIR:-/tmp}/$name}
  mkdir -p "$work"
  work=$(mktemp -d "$work/run-XXXXXX")
  trap 'rm -rf "$work"' EXIT

  bash "$root/scripts/setup-debian.sh"
  local missing=() p
  for p in "$@"; do dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p"); done
  if [ ${#missing[@]} -gt 0 ]; then DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" > /dev/null; fi

  cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEKO_BUILD_TESTS=OFF -DZEKO_BUILD_BENCH=ON > /dev/null
  cmake --build "$root/build-bench" --target zeko-repair bench_archives > /dev/null
}
