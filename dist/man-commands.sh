#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The Modcrate developers
# Writes the help2man include file of modcrate-cli: the extra sections of
# modcrate-cli.h2m, then a COMMANDS section with every command's own help
# ("modcrate-cli help COMMAND"), so that the manual page holds each
# command's arguments and options.
#
#   man-commands.sh PROGRAM EXTRA.h2m OUTPUT.h2m
set -euo pipefail
program=$1 extra=$2 output=$3

# The command names, from the "Commands:" list of the program's help.
commands=$("$program" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z0-9-]*\) .*/\1/p')
[ -n "$commands" ] || { echo "$0: no commands in $program --help" >&2; exit 1; }

{
  cat "$extra"
  printf '\n[COMMANDS]\n'
  for command in $commands; do
    help=$("$program" help "$command")
    # The usage line is the subsection's title; the rest is kept as it is
    # laid out, with roff's control characters escaped.
    usage=$(printf '%s\n' "$help" |
      awk 'NR == 1 { sub(/^Usage: modcrate-cli /, "") } /^$/ { exit } { sub(/^ +/, ""); printf "%s%s", (NR > 1 ? " " : ""), $0 }')
    printf '.SS "%s"\n' "$(printf '%s' "$usage" | sed 's/\\/\\e/g; s/-/\\-/g; s/"/\\(dq/g')"
    printf '.nf\n'
    # Without the usage line and the exit status, which the page has once.
    printf '%s\n' "$help" | sed '1,/^$/d; /^Exit status:$/,$d' |
      sed 's/\\/\\e/g; s/-/\\-/g; s/^\([.'"'"']\)/\\\&\1/'
    printf '.fi\n'
  done
} >"$output.tmp"
mv "$output.tmp" "$output"
