#!/usr/bin/env bash
# Bytes recovered intact by zeko-repair, `unrar x -kb` and `7z x` from the multi-volume sets
# and the header-encrypted archives of the sample corpus, intact and damaged, side by side
# in one run. Every damage is made on a copy. Usage: bash bench/recovery_table.sh
set -euo pipefail
source "$(dirname "$0")/bench_setup.sh"
# p7zip-full alone has no RAR codec; p7zip-rar (non-free, enabled by setup-debian.sh) adds it.
bench_setup zeko-recovery unrar p7zip-full p7zip-rar
corpus=${ZEKO_CORPUS:-$root/../shared/corpus}
tool="$root/build-bench/bench/bench_archives"

# name | manifest dir | volume files (first one is given to the tools) | password
archives=(
  "rar_multivolume_multiple_files|$corpus|$(printf 'rar_multivolume_multiple_files.part%d.rar ' 1 2 3 4 5 6)|"
  "rar_multivolume_uncompressed_files|$corpus|$(printf 'rar_multivolume_uncompressed_files.part%02d.rar ' 1 2 3 4 5 6 7 8 9 10)|"
  "rar3-old|$corpus|rar3-old.rar rar3-old.r00 rar3-old.r01|"
  "r5_solid_vols|$corpus/rar5|r5_solid_vols.part1.rar r5_solid_vols.part2.rar|"
  "rar4_encrypted_filenames|$corpus|rar4_encrypted_filenames.rar|password"
  "rar_encryption_header|$corpus|rar_encryption_header.rar|12345678"
  "r5_enchdr|$corpus/rar5|r5_enchdr.rar|password"
)

# damage NAME DIR FIRST LAST MIDDLE: changes the copies in DIR
damage() {
  local kind=$1 dir=$2 first=$3 last=$4 middle=$5
  case $kind in
    intact) ;;
    start-zeroed) printf '\0%.0s' $(seq 64) | dd of="$dir/$first" bs=1 conv=notrunc status=none ;;
    garbage-in-front) { head -c 1048576 /dev/urandom; cat "$dir/$first"; } > "$dir/x" && mv "$dir/x" "$dir/$first" ;;
    middle-header-broken)
      local size; size=$(stat -c %s "$dir/$middle")
      # A byte near the start of the middle volume's first item header.
      printf '\377' | dd of="$dir/$middle" bs=1 seek=$(( size > 40 ? 30 : 0 )) conv=notrunc status=none ;;
    end-cut)
      local size; size=$(stat -c %s "$dir/$last")
      truncate -s $(( size * 9 / 10 )) "$dir/$last" ;;
  esac
}

printf '%-36s %-22s %14s %14s %14s %14s\n' archive damage "whole set" zeko-repair "unrar x -kb" "7z x"
for entry in "${archives[@]}"; do
  IFS='|' read -r name manifestDir volumes password <<< "$entry"
  read -r -a files <<< "$volumes"
  first=${files[0]} last=${files[${#files[@]}-1]} middle=${files[${#files[@]}/2]}
  source_dir=$manifestDir; [ "$manifestDir" = "$corpus" ] && source_dir=$corpus/intact
  awk -F'\t' -v a="$first" '$1 == a { print $3 "\t" $4 "\t" $5 }' "$manifestDir/manifest.tsv" |
    while IFS=$'\t' read -r item size crc; do printf '%s\t%s\t%d\n' "$item" "$size" "0x$crc"; done > "$work/manifest.tsv"
  total=$(awk -F'\t' '{ s += $2 } END { print s + 0 }' "$work/manifest.tsv")
  for kind in intact start-zeroed middle-header-broken end-cut garbage-in-front; do
    results=()
    for t in zeko unrar 7z; do
      rm -rf "$work/in" "$work/out"; mkdir -p "$work/in" "$work/out"
      for f in "${files[@]}"; do cp "$source_dir/$f" "$work/in/"; done
      damage "$kind" "$work/in" "$first" "$last" "$middle"
      case $t in
        zeko)
          printf '%s\n' "$password" > "$work/password"
          args=(--volume -q -o "$work/out"); [ -n "$password" ] && args+=(--password-file "$work/password")
          "$root/build-bench/cli/zeko-repair" "${args[@]}" "$work/in/$first" > /dev/null 2>&1 || true ;;
        unrar) unrar x -kb -y -o+ -idq "-p${password:--}" "$work/in/$first" "$work/out/" > /dev/null 2>&1 || true ;;
        7z) 7z x -y -bd "-p$password" "-o$work/out" "$work/in/$first" > /dev/null 2>&1 || true ;;
      esac
      read -r _ bytes < <("$tool" recovered "$work/manifest.tsv" "$work/out")
      results+=("$bytes")
    done
    printf '%-36s %-22s %14s %14s %14s %14s\n' "$name" "$kind" "$total" "${results[@]}"
  done
done
