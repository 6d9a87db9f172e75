#!/usr/bin/env bash
# Runs every benchmark program of the build and prints its figures, then the studio's latency
# and the end-to-end jobs.
set -euo pipefail
build=${1:-build}
found=0
for program in "$build"/*_bench; do
  [ -x "$program" ] || continue
  found=1
  echo "== $(basename "$program")"
  "$program" --benchmark_counters_tabular=true
done
[ "$found" = 1 ] || { echo "no benchmark programs in $build (is libbenchmark-dev installed?)" >&2; exit 2; }
echo "== studio latency (Chromium)"
node "$(dirname "$0")/../bench/studio/latency.mjs" "$build"
echo "== studio under slow clients"
node "$(dirname "$0")/../bench/studio/slow_clients.mjs" "$build"
# The real program against the floor of each job (bench/end_to_end.sh; ROUNDS=N for fewer runs).
echo "== end to end"
"$(dirname "$0")/../bench/end_to_end.sh" "$build"
# The Inkscape extension's script splicing a filter's art into Inkscape's document.
echo "== Inkscape extension"
"$(dirname "$0")/../bench/inkscape/splice.sh" "$build"
