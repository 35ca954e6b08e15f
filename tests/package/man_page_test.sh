#!/usr/bin/env bash
# The kswcfg man page describes every command and every option that kswcfg's help lists, so
# that the two cannot drift apart.
#   man_page_test.sh KSWCFG MAN_SOURCE
set -u
kswcfg=$1
page=$(cat "$2")
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

help=$("$kswcfg" --help)
commands=$(sed -n '/^Commands:$/,/^$/s/^  \([a-z0-9-]*\) .*/\1/p' <<<"$help")
[ -n "$commands" ] || fail "no commands in kswcfg --help"
options_of() { sed -n 's/^  \(-h,\)\{0,1\}\(--[a-z0-9-]*\).*/\2/p' <<<"$1"; }

for option in $(options_of "$help"); do
    [[ $page == *"*$option*"* ]] || fail "global option $option is not in the man page"
done
commands_section=${page#*# COMMANDS}
commands_section=${commands_section%%# EXIT STATUS*}
for command in $commands; do
    # Each command has its entry: a line starting with *command*.
    grep -q "^\*$command\*" <<<"$commands_section" || fail "command $command has no entry under COMMANDS"
    for option in $(options_of "$("$kswcfg" "$command" --help)"); do
        [[ $page == *"*$option*"* ]] || fail "option $option of $command is not in the man page"
    done
done
for section in "EXIT STATUS" "ENVIRONMENT" "EXAMPLES"; do
    [[ $page == *"# $section"* ]] || fail "no $section section"
done
for variable in KSWCFG_DEBUG XDG_CONFIG_HOME; do
    [[ $page == *"*$variable*"* ]] || fail "$variable is not described"
done

echo "$failures failed"
[ "$failures" -eq 0 ]
