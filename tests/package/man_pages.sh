#!/usr/bin/env bash
# man_pages.sh BUILT(yes|no) MAN_DIR PROGRAM...: each program's manual page
# holds every option of its --help and, for a program with commands, every
# command with every option of that command's --help.
set -uo pipefail
built=$1
dir=$2
shift 2
if [ "$built" != yes ]; then
  echo "SKIP: help2man was not found when the build was configured: no manual pages (./test.sh installs it)"
  exit 77
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The page as a reader sees its words: roff's minus signs, escaped
# backslashes and font changes undone.
plain() { sed -e 's/\\-/-/g' -e 's/\\e/\\/g' -e 's/\\f[BIRP]//g' -e 's/\\(em/-/g' -e 's/\\&//g' "$1"; }
options() { grep -oE -- '(^|[^A-Za-z0-9-])(--[A-Za-z0-9][A-Za-z0-9-]*|-[a-z])\b' | grep -oE -- '-.*' | sort -u; }

for program in "$@"; do
  name=$(basename "$program")
  page="$dir/$name.1"
  if [ ! -f "$page" ] || [ ! -f "$page.gz" ]; then
    fail "$name: no page $page(.gz)"
    continue
  fi
  cmp -s "$page" <(gzip -dc "$page.gz") || fail "$name: $page.gz is not $page"
  text=$(plain "$page")
  # What no --help says: how to call it, what it does, the files it reads.
  for section in SYNOPSIS DESCRIPTION FILES; do
    grep -qE "^\.SH \"?$section\"?\$" "$page" || fail "$name: no $section section"
  done
  files=$(awk '/^\.SH/ { inside = ($2 == "FILES") } inside' "$page" | plain /dev/stdin)
  grep -qF ".tonestack" <<<"$files" || fail "$name: its FILES section does not name the circuit files"
  help=$("$program" --help) || fail "$name --help failed"
  if grep -qF "Titre.ini" <<<"$help"; then
    grep -qF "Titre.ini" <<<"$files" || fail "$name: its FILES section does not name Titre.ini"
  fi
  checked=0
  for option in $(options <<<"$help") --version; do
    grep -qF -- "$option" <<<"$text" || fail "$name: $option is not in the page"
    checked=$((checked + 1))
  done
  commands=$(sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\)  .*/\1/p' <<<"$help")
  for command in $commands; do
    grep -qE "^\.SS \"?$command\"?\$" "$page" || fail "$name: no section for the command $command"
    command_help=$("$program" "$command" --help) || fail "$name $command --help failed"
    for option in $(options <<<"$command_help"); do
      # Within that command's own section, not merely somewhere in the page.
      section=$(awk -v c="$command" '/^\.SS/ { inside = ($2 == c || $2 == "\"" c "\"") } inside' "$page" | plain /dev/stdin)
      grep -qF -- "$option" <<<"$section" || fail "$name $command: $option is not in its section"
      checked=$((checked + 1))
    done
  done
  echo "$name: $checked options, commands: ${commands//$'\n'/ }"
done
[ $failures -eq 0 ]
