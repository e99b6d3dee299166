#!/usr/bin/env bash
# The bash completion of zeko-repair offers the options of its --help and language codes that
# it accepts: completion_test.sh ZEKO_REPAIR COMPLETION_FILE
set -euo pipefail
source "$(dirname "$0")/common.sh"
program=$1
source "$2"

# What the completion offers for the words typed so far, the last one being completed.
offered() {
    COMP_WORDS=("$program" "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _zeko_repair 2> /dev/null
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

expected=$(help_options "$program" | sort)
[ "$(offered -)" = "$expected" ] || fail "'-' offers"$'\n'"$(offered -)"$'\n'"instead of"$'\n'"$expected"
[ "$(offered --p)" = "--password-file" ] || fail "'--p' offers $(offered --p)"

# name typed / codes offered
cases=("de:DEU" "Ch:CHS CHT" "en:ENU")
for entry in "${cases[@]}"; do
    got=$(offered --lang "${entry%%:*}" | tr '\n' ' ')
    [ "$got" = "${entry#*:} " ] || fail "--lang ${entry%%:*} offers '$got', not '${entry#*:}'"
done

mapfile -t codes < <(offered --lang "")
[ ${#codes[@]} -ge 95 ] || fail "--lang offers only ${#codes[@]} codes"
for code in "${codes[@]}"; do
    "$program" --lang "$code" --version > /dev/null || fail "zeko-repair refuses the offered --lang $code"
done
echo "completion offers the ${#codes[@]} language codes, all accepted, and the options of --help"
