#!/usr/bin/env bash
# A pipeline gives the drawing its steps give when run one by one, each on the file the step
# before wrote (same seed, so the same random draws: the first step draws none). The file
# between the steps is SVG, which keeps no corner flags: those are left out of the comparison.
set -euo pipefail
kelvo=$1 repo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$repo"
"$kelvo" run tessivo --preset 3 --seed 5 + chromble --select all --preset 4 -o "$work/pipeline.json"
"$kelvo" run tessivo --preset 3 --seed 5 -o "$work/step1.svg"
"$kelvo" run chromble --in "$work/step1.svg" --colour-model cmyk --select all --preset 4 --seed 5 -o "$work/steps.json"
normal() { python3 -c '
import json, sys
def drop(o):
    if isinstance(o, dict): return {k: drop(v) for k, v in o.items() if k != "corner"}
    if isinstance(o, list): return [drop(v) for v in o]
    return o
print(json.dumps(drop(json.load(open(sys.argv[1]))), indent=1))' "$1"; }
normal "$work/pipeline.json" > "$work/a.json"
normal "$work/steps.json" > "$work/b.json"
grep -q '"channels"' "$work/a.json" || { echo "the pipeline drew nothing"; exit 1; }
if ! diff -u "$work/a.json" "$work/b.json" > "$work/diff.txt"; then
  echo "the pipeline differs from its steps run one by one:"
  head -n 40 "$work/diff.txt"
  exit 1
fi
echo "pipeline: same as its steps one by one ($(grep -c '"anchor"' "$work/a.json") anchors)"
