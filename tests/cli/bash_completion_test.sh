#!/usr/bin/env bash
# The generated bash completion, sourced into bash and asked as bash asks it.
# Usage: bash_completion_test.sh COMPLETION_SCRIPT
set -uo pipefail
source "$1"
failures=0
expect() {
    local line=$1 expected=$2
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _kelo
    local got="${COMPREPLY[*]}"
    if [[ $got != "$expected" ]]; then
        echo "'$line': expected '$expected', got '$got'"
        failures=$((failures + 1))
    fi
}
expect "kelo st" "start stop status"
expect "kelo -" "--help -h --version"
expect "kelo start --" "--until --display --no-display --quiet --help"
expect "kelo start --until " ""
expect "kelo start 1h --no" "--no-display"
expect "kelo status -" "--json --help -h"
expect "kelo help s" "start stop status"
expect "kelo run --d" "--display"
expect "kelo run -- kelo-no-such-comm" ""
expect "kelo run --display -- bas" "$(compgen -c -- bas | tr "\n" " " | sed "s/ $//")"
expect "kelo run -- sh --" ""
exit $((failures > 0))
