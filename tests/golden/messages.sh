#!/usr/bin/env bash
# Runs the real kelvo program for every case of messages.txt and compares its exit status and
# standard error (lines joined by "|") with the case's.
set -uo pipefail
kelvo=$1 repo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$repo"
failures=0
while IFS= read -r line; do
  [[ -z $line || $line == \#* ]] && continue
  IFS='|' read -r command status expected <<< "$line"
  command=${command% } status=${status// /} expected=${expected# }
  eval "arguments=(${command//OUT/$work/out.json})"
  "$kelvo" "${arguments[@]}" > /dev/null 2> "$work/err.txt"
  got=$?
  text=$(paste -sd '|' "$work/err.txt")
  if [ "$got" != "$status" ] || [ "$text" != "$expected" ]; then
    echo "kelvo $command"
    echo "  expected: $status $expected"
    echo "  got:      $got $text"
    failures=$((failures + 1))
  fi
done < tests/golden/messages.txt
[ "$failures" = 0 ] && echo "every message as expected"
exit $((failures > 0))
