// Kelvo's filters as Inkscape extensions: `kelvo inkscape install [--user | --prefix DIR]` writes,
// for every filter, an .inx file Inkscape reads to build the filter's menu item and dialog
// (Extensions › Kelvo › Tessivo…), a second one that opens the full dialog in the studio, a
// table the extension script reads, and the script itself (kelvo_inkscape.py, built into kelvo).
// Everything is generated from the filters' own dialogs as `kelvo describe NAME --json` gives
// them. `kelvo inkscape uninstall` removes what install wrote.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kelvo::cli {

// The files of one filter's extensions.
struct InkscapeExtension {
    std::string shortName;  // "tessivo": the files are kelvo_tessivo.inx, kelvo_tessivo_studio.inx, kelvo_tessivo.json
    std::string inx;        // the filter's dialog, with live preview
    std::string studioInx;  // "Open the full dialog…": the studio, without parameters of its own
    std::string table;      // for the script: each parameter's action, item name and first-use value
};

// The extensions of the filter that `description` (describe --json) shows. `kelvoPath` is where
// the script finds the kelvo program: absolute, or relative to the script's folder.
InkscapeExtension inkscapeExtension(const nlohmann::ordered_json& description, const std::string& kelvoPath);

// The extension script, as built into kelvo.
const std::string& inkscapeScript();

// `kelvo inkscape install [--user | --prefix DIR]` and `kelvo inkscape uninstall [--user | --prefix
// DIR]`. --user (the default) is Inkscape's own folder of the user: $INKSCAPE_PROFILE_DIR, else
// $XDG_CONFIG_HOME/inkscape or ~/.config/inkscape; --prefix DIR is DIR/share/inkscape for all users.
// The files go to its extensions/kelvo folder, each written whole or not at all. Throws
// std::runtime_error with a one-line reason.
int inkscapeCommand(const std::vector<std::string>& arguments, const std::filesystem::path& programDir,
                    std::ostream& out, std::ostream& err);

}  // namespace kelvo::cli
