#!/usr/bin/env bash
# The bash completion of kswcfg, run as bash runs it: commands, options, option values (every
# option that has a fixed set of values, in every command) and files.
#   completion_test.sh KSWCFG COMPLETION_SCRIPT
set -u
kswcfg=$1
source /usr/share/bash-completion/bash_completion
source "$2"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" && touch cam1.pes cam2.pes notes.txt

failures=0
# Completes the last word of the line; prints the candidates sorted, on one line.
candidates() {
    COMP_WORDS=("$kswcfg" "$@")
    COMP_CWORD=$#
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _kswcfg
    printf '%s\n' "${COMPREPLY[@]}" | sort | xargs
}
expect() {  # EXPECTED WORDS...
    local want=$1 got
    shift
    got=$(candidates "$@")
    if [ "$got" != "$want" ]; then
        echo "FAIL: kswcfg $* -> [$got], expected [$want]"
        failures=$((failures + 1))
    fi
}
contains() {  # WORD WORDS...
    local want=$1 got
    shift
    got=" $(candidates "$@") "
    if [[ $got != *" $want "* ]]; then
        echo "FAIL: kswcfg $* -> [$got] lacks $want"
        failures=$((failures + 1))
    fi
}

help=$("$kswcfg" --help)
commands=$(sed -n '/^Commands:$/,/^$/s/^  \([a-z0-9-]*\) .*/\1/p' <<<"$help")
[ -n "$commands" ] || { echo "FAIL: no commands in kswcfg --help"; exit 1; }
expect "$(sort <<<"$commands" | xargs)" ""
expect "search set-default set-eot-flag" "se"
expect "info" --password search "in"            # "search" is the password here
expect "info" --ip 10.0.0.1 --json "in"
contains "--mode" modify-ip "--mo"
contains "--quiet-ms" search "--q"
contains "--json" "--js"
expect "cam1.pes cam2.pes notes.txt" convert --mode video ""
expect "cam1.pes cam2.pes notes.txt" import --all ""
expect "" search ""
expect "" modify-ip --gateway ""

# Every option with a fixed set of values completes to exactly that set.
for command in $commands; do
    while read -r option values; do
        expect "$(tr '|' '\n' <<<"$values" | sort | xargs)" "$command" "$option" ""
    done < <("$kswcfg" "$command" --help | sed -n 's/^  \(--[a-z0-9-]*\) \([a-z0-9]*|[a-z0-9|]*\)\( .*\)\{0,1\}$/\1 \2/p')
done

echo "$failures failed"
[ "$failures" -eq 0 ]
