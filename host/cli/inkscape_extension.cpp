/*
 * Builds Inkscape extension files from each filter's JSON description, and installs or removes
 * them. inkscapeExtension turns one description into a parameter .inx (items laid out in dialog
 * reading order across notebook pages, then a Seed page), a studio .inx, and a JSON table linking
 * each .inx parameter to its action, item name and starting value. inkscapeCommand parses install
 * or uninstall with --user or --prefix. For install it runs `list` and `describe --json` in this
 * process through run(), builds every extension before writing any file, and writes each file
 * through writeWhole. Uninstall deletes only the files that ours() recognizes.
 */
#include "cli/inkscape_extension.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

#include "cli/cli.h"
#include "cli/options.h"
#include "io/paint.h"
#include "toolkit/names.h"

namespace kelvo::cli {

namespace {

using Json = nlohmann::ordered_json;

// The folder created under extensions/; the script name is also what each .inx names as its
// command and what ours() matches.
const char* const kFolderName = "kelvo";
const char* const kScriptName = "kelvo_inkscape.py";

// A text for an attribute or a label: escaped, control characters as blanks.
std::string xmlEscaped(std::string text) {
    // Bytes below 0x20 become blanks before escaping; the unsigned cast lets bytes of 0x80 and
    // above pass unchanged, so multibyte UTF-8 text survives.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    std::string escaped;
    io::appendXmlEscaped(escaped, text);
    return escaped;
}

// Same rule as trimmedEntry in enabling.cpp: spaces only; an all-space text gives "".
std::string trimmed(const std::string& text) {
    std::size_t start = text.find_first_not_of(' '), end = text.find_last_not_of(' ');
    return start == std::string::npos ? "" : text.substr(start, end - start + 1);
}

// "KV07_Tessivo" -> "tessivo".
std::string shortNameOf(const std::string& registered) {
    // Keeps the text after the first underscore, or the whole name when there is none, then
    // lowercases it byte by byte.
    std::string name = registered.substr(registered.find('_') == std::string::npos ? 0 : registered.find('_') + 1);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Fixed notation with exactly `decimals` digits after the point: number(3.14159, 2) gives "3.14".
std::string number(double value, int decimals) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}

// One parameter of the extension: an item of the dialog the user can set.
struct Parameter {
    // The command-line action the parameter maps to; it selects the XML form parameterXml writes.
    std::string action;  // "set", "check", "choose"
    const Json* item = nullptr;
    // Only the first listed page is kept, so an item on pages 2 and 3 appears under page 2.
    int page = 0;  // from 1; 0: shown on every page
    // Taken from bounds[0] and bounds[1]; only used to sort the parameters into reading order.
    int top = 0, left = 0;
};

// A string in "pages" marks an item shown on every page; otherwise "pages" holds an array of page
// numbers.
bool allPages(const Json& item) { return item["pages"].is_string(); }

// The items a user sets: value boxes, check boxes and lists shown on some page, less the
// dialog's own controls (the Preview check box and the view's zoom box, on every page) and the
// preset list, which has a parameter of its own.
std::vector<Parameter> parametersOf(const Json& description) {
    std::vector<Parameter> parameters;
    for (const Json& item : description["items"]) {
        const std::string type = item["type"];
        // Any other item type yields an empty action and is skipped.
        const std::string action = type == "spin edit" ? "set" : type == "check box" ? "check" : type == "popup list" ? "choose" : "";
        if (action.empty()) continue;
        if (type == "popup list" && item.value("presets", false)) continue;
        if (!allPages(item) && item["pages"].empty()) continue;  // never shown
        if (allPages(item) && type == "check box" && toolkit::looseName(item.value("text", "")) == "preview") continue;
        if (allPages(item) && type == "spin edit" && item.value("label", "").empty()) continue;  // the zoom box
        Parameter parameter{action, &item};
        // Page 0 sorts before every numbered page, which puts items shown on every page first.
        parameter.page = allPages(item) ? 0 : item["pages"][0].get<int>();
        parameter.left = item["bounds"][0];
        parameter.top = item["bounds"][1];
        parameters.push_back(parameter);
    }
    // The dialog's reading order: page by page, top to bottom, left to right.
    std::stable_sort(parameters.begin(), parameters.end(), [](const Parameter& a, const Parameter& b) {
        if (a.page != b.page) return a.page < b.page;
        // Tops within 4 units of each other count as one row, which is then ordered by left; tops
        // 100 and 103 tie, 100 and 105 do not.
        if (std::abs(a.top - b.top) > 4) return a.top < b.top;
        return a.left < b.left;
    });
    return parameters;
}

// What the parameter shows beside its box: the name the actions take; an unlabelled item by its id.
std::string captionOf(const Json& item) {
    std::string name = item["name"];
    // A name equal to the item's id marks an unlabelled item: id 12 named "12" is captioned "Item
    // 12".
    if (name == std::to_string(item["id"].get<int>())) return "Item " + name;
    return name;
}

std::string valueParameter(const Json& item, const std::string& name, std::string* first) {
    const int decimals = item.value("decimals", 0);
    const double value = item["value"].get<double>();
    // The plug-ins may set a value outside the box's range: the range then takes it in.
    double low = item.contains("min") ? item["min"].get<double>() : -1e6;
    double high = item.contains("max") ? item["max"].get<double>() : 1e6;
    low = std::min(low, value), high = std::max(high, value);
    std::ostringstream xml;
    // Both bounds are rounded outward to `decimals` places: min 0.123 with 2 decimals gives
    // floor(12.3)/100 = 0.12, and max 0.456 gives ceil(45.6)/100 = 0.46.
    if (decimals > 0) {
        *first = number(value, decimals);
        xml << "<param name=\"" << name << "\" type=\"float\" precision=\"" << decimals << "\" min=\""
            << number(std::floor(low * std::pow(10, decimals)) / std::pow(10, decimals), decimals) << "\" max=\""
            << number(std::ceil(high * std::pow(10, decimals)) / std::pow(10, decimals), decimals);
    } else {
        *first = number(value, 0);
        // Integer boxes round outward too, so the written default always lies inside the written
        // range.
        xml << "<param name=\"" << name << "\" type=\"int\" min=\"" << number(std::floor(low), 0) << "\" max=\""
            << number(std::ceil(high), 0);
    }
    // The text written as the default is also returned through `first`; the caller records it in
    // the table.
    xml << "\" gui-text=\"" << xmlEscaped(captionOf(item)) << "\">" << *first << "</param>";
    return xml.str();
}

std::string listParameter(const Json& item, const std::string& name, const std::string& caption, std::string* first,
                          const std::string& indent) {
    *first = std::to_string(item.value("value", 0));
    std::ostringstream xml;
    xml << "<param name=\"" << name << "\" type=\"optiongroup\" appearance=\"combo\" gui-text=\"" << xmlEscaped(caption)
        << "\">";
    const Json& entries = item["entries"];
    // The entry chosen first comes first: Inkscape starts a list on its first option.
    std::vector<std::size_t> order;
    // Example: four entries with value 2 give the order 2, 0, 1, 3. Each option keeps its dialog
    // index as its value, so the script receives the dialog's index whatever the order.
    order.push_back(item.value("value", 0));
    for (std::size_t index = 0; index < entries.size(); ++index)
        if (index != order.front()) order.push_back(index);
    for (std::size_t index : order) {
        std::string text = trimmed(entries[index].get<std::string>());
        // An entry that trims to nothing is shown as its index in parentheses, so the option never
        // has an empty label.
        xml << "\n  " << indent << "<option value=\"" << index << "\">" << xmlEscaped(text.empty() ? "(" + std::to_string(index) + ")" : text)
            << "</option>";
    }
    xml << "\n" << indent << "</param>";
    return xml.str();
}

// Hidden string parameters pass data to the script without showing a control.
std::string hidden(const std::string& name, const std::string& value) {
    return "  <param name=\"" + name + "\" type=\"string\" gui-hidden=\"true\">" + xmlEscaped(value) + "</param>\n";
}

// The start of an .inx: its name, id and the hidden parameters that tell the script which kelvo
// and which filter.
std::string inxStart(const std::string& name, const std::string& id, const std::string& kelvoPath,
                     const std::string& shortName) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!-- Written by kelvo inkscape install from the filter's dialog; kelvo inkscape uninstall removes it. -->\n"
           "<inkscape-extension xmlns=\"http://www.inkscape.org/namespace/inkscape/extension\">\n"
           "  <name>" + xmlEscaped(name) + "</name>\n  <id>" + id + "</id>\n" +
           hidden("kelvo", kelvoPath) + hidden("filter", shortName);
}

// The end of an .inx: the menu item under Extensions › Kelvo and the script that runs it.
std::string inxEnd(bool livePreview, const std::string& tip) {
    // The parameter .inx asks for live preview; the studio .inx passes false.
    return std::string("  <effect needs-live-preview=\"") + (livePreview ? "true" : "false") +
           "\">\n    <object-type>all</object-type>\n"
           "    <effects-menu>\n      <submenu name=\"Kelvo\"/>\n    </effects-menu>\n"
           "    <menu-tip>" + xmlEscaped(tip) + "</menu-tip>\n  </effect>\n"
           "  <script>\n    <command location=\"inx\" interpreter=\"python\">" + kScriptName +
           "</command>\n  </script>\n</inkscape-extension>\n";
}

// Capitalizes the first byte only: "tessivo" gives "Tessivo".
std::string titleOf(const std::string& shortName) {
    std::string title = shortName;
    if (!title.empty()) title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
    return title;
}

}  // namespace

InkscapeExtension inkscapeExtension(const Json& description, const std::string& kelvoPath) {
    InkscapeExtension extension;
    // The full registered name goes into the table, while the short name is used for ids and file
    // names.
    const std::string registered = description["filter"];
    extension.shortName = shortNameOf(registered);
    const std::string title = titleOf(extension.shortName);
    // The studio .inx appends ".studio" to this id, so the two menu items have distinct ids.
    const std::string id = "org.kelvo." + extension.shortName;

    Json table{{"filter", registered}, {"parameters", Json::array()}};
    // Records parameters in the order they are written to the .inx: preset lists, then items shown
    // on every page, then page by page.
    auto remember = [&](const std::string& parameter, const std::string& action, const std::string& item,
                        const std::string& first, int decimals) {
        table["parameters"].push_back(
            {{"parameter", parameter}, {"action", action}, {"item", item}, {"first", first}, {"decimals", decimals}});
    };

    std::ostringstream inx;
    inx << inxStart(title, id, kelvoPath, extension.shortName);

    // The preset list and the other items on every page come first, above the pages.
    std::vector<Parameter> parameters = parametersOf(description);
    // Preset lists are found directly in the items because parametersOf leaves them out; each one
    // is written under the name "preset" with the action "preset".
    for (const Json& item : description["items"]) {
        if (item["type"] != "popup list" || !item.value("presets", false)) continue;
        std::string first;
        inx << "  " << listParameter(item, "preset", "Preset", &first, "  ") << '\n';
        remember("preset", "preset", "", first, 0);
    }
    auto parameterXml = [&](const Parameter& parameter, const std::string& indent) {
        const Json& item = *parameter.item;
        // Parameters are named by id, not label: id 7 gives "i7", which stays valid whatever text
        // the item shows.
        const std::string name = "i" + std::to_string(item["id"].get<int>());
        std::string first, xml;
        if (parameter.action == "set") {
            xml = valueParameter(item, name, &first);
        } else if (parameter.action == "check") {
            first = item["value"].get<bool>() ? "true" : "false";
            xml = "<param name=\"" + name + "\" type=\"bool\" gui-text=\"" + xmlEscaped(captionOf(item)) + "\">" + first + "</param>";
        } else {
            xml = listParameter(item, name, captionOf(item), &first, indent);
        }
        // The table holds the item's name as the actions take it, plus decimals, so the script can
        // format values to the box's precision.
        remember(name, parameter.action, item["name"], first, item.value("decimals", 0));
        return xml;
    };
    // Items shown on every page go above the notebook, outside any page.
    for (const Parameter& parameter : parameters)
        if (parameter.page == 0) inx << "  " << parameterXml(parameter, "  ") << '\n';

    const Json& pages = description["pages"];
    inx << "  <param name=\"page\" type=\"notebook\">\n";
    for (std::size_t page = 0; page < pages.size(); ++page) {
        std::ostringstream body;
        for (const Parameter& parameter : parameters)
            if (parameter.page == static_cast<int>(page + 1)) body << "      " << parameterXml(parameter, "      ") << '\n';
        // A page with no parameters gets no tab, but the tabs that remain keep their dialog
        // numbers in their names (page1, page3, and so on).
        if (body.str().empty()) continue;
        std::string caption = trimmed(pages[page].get<std::string>());
        // A blank caption becomes "Page N", counted from 1.
        if (caption.empty()) caption = "Page " + std::to_string(page + 1);
        inx << "    <page name=\"page" << page + 1 << "\" gui-text=\"" << xmlEscaped(caption) << "\">\n"
            << body.str() << "    </page>\n";
    }
    // The Seed page is always added last; seed, tumble and shuffle are not recorded in the table.
    inx << "    <page name=\"random\" gui-text=\"Seed\">\n"
        << "      <param name=\"seed\" type=\"int\" min=\"0\" max=\"2147483647\" gui-text=\"Seed\" "
           "gui-description=\"The random draws start from this number: the same seed gives the same drawing\">1</param>\n"
        << "      <param name=\"tumble\" type=\"int\" min=\"0\" max=\"1000\" gui-text=\"Tumble (times)\" "
           "gui-description=\"Presses Tumble this often after the preset: random values for many settings\">0</param>\n"
        << "      <param name=\"shuffle\" type=\"int\" min=\"0\" max=\"1000\" gui-text=\"Shuffle (times)\" "
           "gui-description=\"Presses Shuffle this often last: the same settings, new random draws\">0</param>\n"
        << "    </page>\n"
        << "  </param>\n";
    // The menu tip is the description's "title" when present, otherwise the capitalized short
    // name.
    inx << inxEnd(true, description.value("title", title));
    extension.inx = inx.str();

    std::ostringstream studio;
    studio << inxStart(title + ": open the full dialog\xE2\x80\xA6", id + ".studio", kelvoPath, extension.shortName)
           << "  <param name=\"studio\" type=\"bool\" gui-hidden=\"true\">true</param>\n"
           << inxEnd(false, title + " in the browser, with the whole dialog; OK brings the result back");
    extension.studioInx = studio.str();
    // dump(1) indents by one space; the trailing newline ends the file.
    extension.table = table.dump(1) + "\n";
    return extension;
}

namespace {

// Writes `text` to `path` whole or not at all: a temporary file beside it, then a rename.
void writeWhole(const std::filesystem::path& path, const std::string& text) {
    // The temporary name carries the process id, so installs running in separate processes do not
    // write the same temporary file.
    std::filesystem::path temporary = path;
    temporary += ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << text;
        file.flush();
        // Flushing before the check catches write errors while the target file is still untouched;
        // the broken temporary is removed.
        if (!file) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw std::runtime_error("cannot write " + temporary.string());
        }
    }
    std::error_code error;
    // On POSIX the rename replaces any existing file of that name, so reinstalling overwrites
    // earlier files in one step.
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        throw std::runtime_error("cannot write " + path.string() + ": " + error.message());
    }
}

// Looks first at $INKSCAPE_PROFILE_DIR, then $XDG_CONFIG_HOME/inkscape, then
// $HOME/.config/inkscape; a variable set to an empty string counts as unset.
std::filesystem::path userFolder() {
    if (const char* profile = std::getenv("INKSCAPE_PROFILE_DIR"); profile != nullptr && *profile != 0)
        return std::filesystem::path(profile);
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != 0)
        return std::filesystem::path(config) / "inkscape";
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == 0) throw std::runtime_error("inkscape: no home folder ($HOME) for --user; use --prefix DIR");
    return std::filesystem::path(home) / ".config" / "inkscape";
}

// Runs one command of this program in this process, for its standard output.
std::string kelvoOutput(const std::vector<std::string>& arguments, const std::filesystem::path& programDir) {
    // Both streams are captured in memory, so the command's output never reaches the user
    // directly.
    std::ostringstream out, err;
    if (run(arguments, programDir, out, err) != kExitDone) {
        std::string message = err.str();
        // Drops a leading "kelvo: " and trailing newlines, then keeps the first line, so a failure
        // reads like "inkscape: describe KV07_X: <first line>".
        if (message.rfind("kelvo: ", 0) == 0) message.erase(0, 7);
        while (!message.empty() && message.back() == '\n') message.pop_back();
        throw std::runtime_error("inkscape: " + arguments[0] + " " + (arguments.size() > 1 ? arguments[1] : "") + ": " +
                                 oneLine(message.substr(0, message.find('\n'))));
    }
    return out.str();
}

// Matches the script and any kelvo_*.inx or kelvo_*.json, including the _studio.inx files; other
// files in the folder are left alone.
bool ours(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    if (name == kScriptName) return true;
    return name.rfind("kelvo_", 0) == 0 && (file.extension() == ".inx" || file.extension() == ".json");
}

}  // namespace

int inkscapeCommand(const std::vector<std::string>& arguments, const std::filesystem::path& programDir,
                    std::ostream& out, std::ostream& err) {
    (void)err;
    const char* const usage = "inkscape needs install or uninstall, then --user (the default) or --prefix DIR";
    if (arguments.empty() || (arguments[0] != "install" && arguments[0] != "uninstall")) throw UsageError(usage);
    const bool install = arguments[0] == "install";
    std::filesystem::path base;
    bool prefix = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        std::string argument = arguments[i], value;
        bool inlineValue = false;
        // Only arguments starting with "--" are split at '=' into a name and an inline value.
        if (auto equals = argument.find('='); argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = argument.substr(equals + 1), argument.resize(equals), inlineValue = true;
        }
        // "--user=x" carries an inline value, so it falls through to the unexpected-argument
        // error.
        if (argument == "--user" && !inlineValue) {
            prefix = false;
        } else if (argument == "--prefix") {
            // When several are given, the last --prefix or --user wins.
            if (!inlineValue && i + 1 >= arguments.size()) throw UsageError("--prefix needs a folder");
            value = inlineValue ? value : arguments[++i];
            if (value.empty()) throw UsageError("--prefix: an empty folder name");
            // --prefix DIR installs into DIR/share/inkscape/extensions/kelvo.
            base = std::filesystem::path(value) / "share" / "inkscape";
            prefix = true;
        } else {
            throw UsageError("inkscape " + arguments[0] + ": unexpected argument " + quote(arguments[i]) + " (" + usage + ")");
        }
    }
    if (!prefix) base = userFolder();
    const std::filesystem::path folder = base / "extensions" / kFolderName;

    if (!install) {
        std::error_code error;
        // A missing folder is reported but still exits as done.
        if (!std::filesystem::is_directory(folder, error)) {
            out << "kelvo: no Kelvo extensions in " << folder.string() << '\n';
            return kExitDone;
        }
        std::size_t removed = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file() && ours(entry.path()) && std::filesystem::remove(entry.path(), error)) ++removed;
        std::filesystem::remove_all(folder / "__pycache__", error);
        // Deletion of the folder itself fails quietly if anything is left in it.
        std::filesystem::remove(folder, error);  // only when nothing else is left in it
        out << "kelvo: removed " << removed << " files from " << folder.string() << '\n';
        return kExitDone;
    }

    // Installed for all users, the script finds kelvo beside share/: <prefix>/bin/kelvo.
    std::string kelvoPath = prefix ? "../../../../bin/kelvo" : std::filesystem::weakly_canonical(programDir / "kelvo").string();

    // Every file is made before any is written: a filter that cannot describe itself writes nothing.
    std::vector<InkscapeExtension> extensions;
    // Each line of `list` output starts with the registered name, ending at the first tab; blank
    // names are skipped.
    std::istringstream filters(kelvoOutput({"list"}, programDir));
    for (std::string line; std::getline(filters, line);) {
        std::string registered = line.substr(0, line.find('\t'));
        if (registered.empty()) continue;
        // A describe failure or bad JSON throws here, before the folder is created or any file is
        // written.
        Json description = Json::parse(kelvoOutput({"describe", registered, "--json"}, programDir));
        extensions.push_back(inkscapeExtension(description, kelvoPath));
    }
    if (extensions.empty()) throw std::runtime_error("inkscape install: no filters found (kelvo list)");

    std::error_code error;
    // The folder and any missing parents are created; an error stops the install before any file
    // is written.
    std::filesystem::create_directories(folder, error);
    if (error) throw std::runtime_error("inkscape install: cannot make " + folder.string() + ": " + error.message());
    // The shared script is written first, then three files for each filter.
    writeWhole(folder / kScriptName, inkscapeScript());
    std::string names;
    for (const InkscapeExtension& extension : extensions) {
        writeWhole(folder / ("kelvo_" + extension.shortName + ".json"), extension.table);
        writeWhole(folder / ("kelvo_" + extension.shortName + ".inx"), extension.inx);
        writeWhole(folder / ("kelvo_" + extension.shortName + "_studio.inx"), extension.studioInx);
        // Collects capitalized titles for the closing message, separated by commas.
        names += (names.empty() ? "" : ", ") + titleOf(extension.shortName);
    }
    out << "kelvo: Inkscape extensions written to " << folder.string() << " (Extensions > Kelvo > " << names
        << "; restart Inkscape to see them)\n";
    return kExitDone;
}

}  // namespace kelvo::cli
