# Shared by the packaging tests: how they fail, and how they skip when a tool is missing.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A developer's machine may lack a validator: the test then skips, saying which. CI installs
# them all (scripts/setup-debian.sh), so there a missing one fails the test.
require_tools() {
    local tool missing=()
    for tool in "$@"; do
        command -v "$tool" > /dev/null || missing+=("$tool")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ -n "${CI:-}" ]; then
        fail "missing ${missing[*]} (scripts/setup-debian.sh installs them)"
    fi
    echo "SKIPPED: missing ${missing[*]}; scripts/setup-debian.sh installs them"
    exit 77
}

# The options that a program's --help lists, one a line: what stands in the option column of
# the lines that begin with one ("  -o, --output DIR", "  -O, /O", "      --fast").
help_options() {
    local help
    help=$("$1" --help) || fail "$1 --help failed"
    sed -nE 's/^ {2,6}([-/][^ ,]*(, [-/][^ ,]*)?).*/\1/p' <<< "$help" | tr ', ' '\n\n' | grep .
}
