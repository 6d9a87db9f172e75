#!/usr/bin/env bash
# The main job: the filters the program finds, each plug-in's About, and a gallery in out/ of
# every filter's first-use result and presets (fixed seeds: the same files every run).
set -euo pipefail
build=${1:-build}
kelvo="$build/kelvo"
out=out
mkdir -p "$out"

echo "== kelvo list"
"$kelvo" list | tee "$out/filters.txt"

# The gallery: one card per drawing, its page fitted to the art, captioned with the preset's own
# name and the exact command that makes it. Files are named by preset number (the entry's index
# in the preset list; 0 is "Reset", so the first preset is 01).
cards=""
html() { sed 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g; s/"/\&quot;/g' <<< "$1"; }
# A command as it would be typed: words with blanks or shell characters quoted.
typed() {
  local word text=""
  for word in "$@"; do
    [[ $word =~ ^[A-Za-z0-9_./=,:+-]+$ ]] || word="'${word//\'/\'\\\'\'}'"
    text+="${text:+ }$word"
  done
  echo "$text"
}
# card FILE CAPTION KELVO-ARGUMENTS...: runs kelvo, then adds the card. Guides (hidden in a
# drawing meant for editing) are shown here, so that grids of guides do not look empty.
card() {
  local file=$1 caption=$2
  shift 2
  if "$kelvo" run "$@" -o "$out/$file.svg" 2>"$out/$file.log"; then
    sed -i 's/ data-kelvo-guides="true" display="none"/ data-kelvo-guides="true"/' "$out/$file.svg"
    cards+="<figure><img src=\"$file.svg\" alt=\"$(html "$caption")\"><figcaption><b>$(html "$caption")</b>"
    cards+="<code>$(html "$(typed kelvo run "$@" -o "$file.svg")")</code></figcaption></figure>"$'\n'
    rm -f "$out/$file.log"
  else
    echo "   $caption failed: $(head -n 1 "$out/$file.log")"
  fi
}
while IFS=$'\t' read -r name category title; do
  short=$(echo "${name#*_}" | tr '[:upper:]' '[:lower:]')
  title=${title%...}
  cards+="<h2>$(html "$title") <small>$(html "$category")</small></h2><main>"$'\n'
  echo
  echo "== kelvo about $short"
  "$kelvo" about "$short"

  # The filters that work on selected art get a drawing to work on; Chromble a colourful one,
  # so that its new colours show.
  input=()
  case "$short" in
    quadrel) input=(--in tools/demo/area.svg --select all) ;;
    chromble) input=(--in tools/demo/colours.svg --select all) ;;
  esac

  "$kelvo" describe "$short" > "$out/$short-dialog.txt"
  echo "== $short: first use and presets"
  card "$short-first-use" "First use" "$short" "${input[@]}" --seed 1 --fit-page
  "$kelvo" run "$short" "${input[@]}" --seed 1 --fit-page --dpi 36 -o "$out/$short-first-use.png"
  index=0
  while IFS= read -r preset; do
    if [ "$index" -gt 0 ]; then
      # Presets whose names ask for no fill are drawn with none.
      style=()
      [[ ${preset,,} == *"no fill"* ]] && style=(--fill none)
      card "$(printf '%s-preset-%02d' "$short" "$index")" "$preset" \
        "$short" "${input[@]}" --seed "$index" --preset "$index" "${style[@]}" --fit-page
    fi
    index=$((index + 1))
  done < <("$kelvo" describe "$short" --presets)
  cards+="</main>"$'\n'
  echo "   $((index - 1)) presets"
done < <("$kelvo" list 2>/dev/null)

cat > "$out/index.html" <<HTML
<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Kelvo gallery</title>
<style>
body { font-family: sans-serif; margin: 2em; background: #f4f4f0; }
main { display: grid; grid-template-columns: repeat(auto-fill, minmax(220px, 1fr)); gap: 1em; }
h2 { margin-top: 1.5em; } h2 small { font-weight: normal; color: #666; }
figure { margin: 0; background: white; padding: 0.5em; box-shadow: 0 1px 3px #0003; }
img { width: 100%; height: 220px; object-fit: contain; }
figcaption { font-size: 0.85em; color: #333; }
figcaption code { display: block; margin-top: 0.3em; font-size: 0.85em; color: #555; overflow-wrap: anywhere; }
</style></head>
<body><h1>Kelvo gallery</h1>
$cards</body></html>
HTML
echo
echo "gallery: $out/index.html ($(ls "$out"/*.svg | wc -l) drawings)"

# Then the studio on the demo drawing, for a person at a terminal (Ctrl-C stops it).
studio=("$kelvo" studio tools/demo/shapes.svg --select all)
if [ -t 0 ]; then
  echo
  echo "== kelvo studio: open the address below in a browser"
  exec "${studio[@]}"
else
  echo "the studio: ${studio[*]} (not started: standard input is not a terminal)"
fi
