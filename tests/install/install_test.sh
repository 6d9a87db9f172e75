#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs `kelvo list` from there, with no plug-in
# path set and from another folder: the five filters must be found, and the web assets are
# installed in share/kelvo/web.
#   install_test.sh BUILD SOURCE
set -euo pipefail
build=$1 source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > "$prefix/install.log"
cd "$prefix"
listed=$(env -u KELVO_PLUGIN_PATH PATH="$prefix/bin:/usr/bin:/bin" kelvo list)
echo "$listed"
for name in KV07_Tessivo KV07_Ravelo KV07_Quadrel KV07_Volutia KV07_Chromble; do
  grep -q "^$name	" <<< "$listed" || { echo "installed kelvo does not find $name"; exit 1; }
done
[ -z "$(find "$prefix" -name 'KV00_*')" ] || { echo "a test plug-in was installed"; exit 1; }
# `kelvo studio` runs the studio program beside kelvo.
[ -x "$prefix/bin/kelvo-studio" ] || { echo "kelvo-studio is not installed beside kelvo"; exit 1; }
if [ -d "$source/web" ]; then
  for asset in $(cd "$source/web" && find . -type f); do
    cmp -s "$source/web/$asset" "$prefix/share/kelvo/web/$asset" || { echo "web asset $asset is not installed"; exit 1; }
  done
fi
# The filters as Inkscape extensions for all users, finding the installed kelvo from their folder;
# kelvo inkscape uninstall takes them away again.
extensions="$prefix/share/inkscape/extensions/kelvo"
for name in tessivo ravelo quadrel volutia chromble; do
  for file in "kelvo_$name.inx" "kelvo_${name}_studio.inx" "kelvo_$name.json"; do
    [ -f "$extensions/$file" ] || { echo "$file is not installed in $extensions"; exit 1; }
  done
done
grep -q '<param name="kelvo" type="string" gui-hidden="true">../../../../bin/kelvo</param>' "$extensions/kelvo_tessivo.inx" ||
  { echo "the extensions do not name the installed kelvo"; exit 1; }
[ -x "$extensions/../../../../bin/kelvo" ] || { echo "kelvo is not where the extensions look"; exit 1; }
env -u KELVO_PLUGIN_PATH "$prefix/bin/kelvo" inkscape uninstall --prefix "$prefix" > /dev/null
[ ! -e "$extensions" ] || { echo "kelvo inkscape uninstall left $(ls "$extensions")"; exit 1; }
echo "installed layout: $(cd "$prefix" && find bin lib share -type f 2>/dev/null | sort | tr '\n' ' ')"
