#!/usr/bin/env bash
# The Inkscape extension's script, as Inkscape runs it, on tests/inkscape/drawing.svg: Ravelo
# drawing 500 lines in N blocks (N × 500 new paths spliced into the current layer), against
# `kelvo run` making the same art. Prints wall time and peak memory of each.
#   splice.sh BUILD [BLOCKS...]   (default 10 50: 5,000 and 25,000 paths)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
shift || true
blocks=("$@")
[ ${#blocks[@]} -gt 0 ] || blocks=(10 50)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
INKSCAPE_PROFILE_DIR="$work/profile" "$build/kelvo" inkscape install > /dev/null
script="$work/profile/extensions/kelvo/kelvo_inkscape.py"
drawing="$(dirname "$0")/../../tests/inkscape/drawing.svg"
for n in "${blocks[@]}"; do
  /usr/bin/time -f "extension, $((n * 500)) new paths: %e s, %M KB" env PYTHONPATH=/usr/share/inkscape/extensions \
    /usr/bin/python3 "$script" --kelvo="$build/kelvo" --filter=ravelo --i4=500 --i22="$n" "$drawing" > "$work/out.svg"
  /usr/bin/time -f "kelvo run alone:               %e s, %M KB" "$build/kelvo" run ravelo --in "$drawing" --quiet \
    --set "number of lines=500" --set "repeat blocks=$n" -o "$work/kelvo.svg" 2> >(grep -v "warning" >&2)
done
