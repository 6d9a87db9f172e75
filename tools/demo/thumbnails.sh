#!/usr/bin/env bash
# Draws the README's thumbnails into docs/: one drawing per filter, its page fitted to the art,
# at most 240 pixels on its longer side. Fixed seeds: the same files every run.
#   tools/demo/thumbnails.sh [BUILD]
set -euo pipefail
cd "$(dirname "$0")/../.."
kelvo=${1:-build}/kelvo
mkdir -p docs
thumbnail() {
  local name=$1
  shift
  local json
  json=$(mktemp --suffix .json)
  "$kelvo" run "$@" --fit-page -o "$json"
  local dpi
  dpi=$(python3 -c 'import json, sys; p = json.load(open(sys.argv[1]))["page"]; print(round(72 * 240 / max(p["width"], p["height"]), 2))' "$json")
  rm -f "$json"
  "$kelvo" run "$@" --fit-page --dpi "$dpi" -o "docs/$name.png"
  echo "docs/$name.png: kelvo run $* --fit-page (dpi $dpi)"
}
thumbnail tessivo tessivo --seed 1 --preset 9 --uncheck "Link edges"
thumbnail ravelo ravelo --seed 5 --preset 5
thumbnail quadrel quadrel --in tools/demo/area.svg --select all --seed 2 --preset 2
thumbnail volutia volutia --seed 1 --preset "Spiral star 1"
thumbnail chromble chromble --in tools/demo/colours.svg --select all --seed 4 --choose "41=Fill Randomized" --check Width
