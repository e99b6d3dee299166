#!/usr/bin/env bash
# A manual page renders without a warning and describes every option that the program's
# --help lists: man_page_test.sh PROGRAM PAGE
set -euo pipefail
source "$(dirname "$0")/common.sh"
program=$1 page=$2
require_tools groff

warnings=$(groff -man -ww -z "$page" 2>&1) || fail "groff failed on $page"
[ -z "$warnings" ] || fail "groff warns about $page:"$'\n'"$warnings"

mapfile -t options < <(help_options "$program")
[ ${#options[@]} -ge 3 ] || fail "found only ${#options[@]} options in the --help of $program"

# The page as a reader sees it: no hyphenation, one long line per paragraph, no overstriking.
text=$(groff -man -Tascii -P-cbou -rHY=0 -rLL=1000n "$page")
missing=()
for option in "${options[@]}"; do
    grep -qE -- "(^|[^-/[:alnum:]])${option}([^-[:alnum:]]|$)" <<< "$text" || missing+=("$option")
done
[ ${#missing[@]} -eq 0 ] || fail "$page does not describe ${missing[*]}"
echo "$page: renders without warnings and describes all ${#options[@]} options: ${options[*]}"
