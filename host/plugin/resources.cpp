// Resource files: the property list, string tables and dialogs of one plug-in, as JSON.
//
// {"propertyList": {"kind": "SPEA", "interfaceVersion": 2, "entryPoint": "PluginMain",
//                   "library": "KV07_Tessivo.so"},
//  "strings": {"16000": ["…", "Kelvo <Create>", "Tessivo..."], …},
//  "dialogs": {"16050": {"title": "…", "width": 360, "height": 200,
//                        "items": [{"id": 1, "type": "ADM Text Push Button Type",
//                                   "bounds": [l, t, r, b], "text": "OK"}, …]}, …}}
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "plugin/plugin.h"

namespace kelvo::host {

namespace {

// Turns a JSON object key, which is always text, into a table or dialog id. std::stoi skips
// leading blanks, so " 12" is accepted, but the whole rest of the key must be digits: "16000a"
// stops after 5 of 6 characters and is rejected.
int32_t parseId(const std::string& text, const std::filesystem::path& file) {
    try {
        std::size_t used = 0;
        int value = std::stoi(text, &used);
        // std::stoi's invalid_argument and out_of_range are caught above, so a key like "x" or
        // "99999999999" gets the same LoadError as one with trailing characters.
        if (used == text.size()) return value;
    } catch (const std::exception&) {
    }
    throw LoadError(file.string() + ": resource id \"" + text + "\" is not a number");
}

}  // namespace

// The index is checked for being negative before it is converted to size_t, so -1 gives null
// rather than a huge position. With a table of three entries, index 3 is also null.
const std::string* Resources::string(int32_t table, int32_t index) const {
    auto found = strings.find(table);
    if (found == strings.end() || index < 0 || static_cast<std::size_t>(index) >= found->second.size()) return nullptr;
    return &found->second[static_cast<std::size_t>(index)];
}

// The pointer stays valid while these Resources are kept and the dialog is not erased, since
// std::map never moves its elements on insertion.
const toolkit::DialogResource* Resources::dialog(int32_t id) const {
    auto found = dialogs.find(id);
    return found == dialogs.end() ? nullptr : &found->second;
}

// The whole file is read into text first, so a read failure, a JSON syntax failure and a
// structural failure each get their own LoadError message.
Resources readResources(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw LoadError(file.string() + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& error) {
        throw LoadError(file.string() + ": not a resource file (" + error.what() + ")");
    }

    Resources resources;
    try {
        // A missing key makes at() throw and a wrong type makes get() throw. Both are
        // nlohmann::json exceptions, caught below and reported as a malformed file.
        const auto& properties = json.at("propertyList");
        resources.properties.kind = properties.at("kind").get<std::string>();
        resources.properties.interfaceVersion = properties.at("interfaceVersion").get<int32_t>();
        resources.properties.entryPoint = properties.at("entryPoint").get<std::string>();
        resources.properties.library = properties.at("library").get<std::string>();
        if (json.contains("strings")) {
            // Two keys that parse to the same number, such as "016000" and "16000", overwrite each
            // other, and the later one in iteration order is kept.
            for (const auto& [id, entries] : json.at("strings").items())
                resources.strings[parseId(id, file)] = entries.get<std::vector<std::string>>();
        }
        if (json.contains("dialogs")) {
            for (const auto& [id, dialog] : json.at("dialogs").items()) {
                toolkit::DialogResource described;
                // Title, width, height, item text and the items array may all be left out, and
                // then default to empty or 0. Each item's id, type and bounds are required.
                described.title = dialog.value("title", "");
                described.width = dialog.value("width", 0);
                described.height = dialog.value("height", 0);
                for (const auto& item : dialog.value("items", nlohmann::json::array())) {
                    toolkit::ItemResource entry;
                    entry.id = item.at("id").get<int32_t>();
                    std::string type = item.at("type").get<std::string>();
                    auto kind = toolkit::itemTypeFromName(type);
                    if (!kind) throw LoadError(file.string() + ": dialog " + id + ": unknown item type \"" + type + "\"");
                    entry.type = *kind;
                    auto bounds = item.at("bounds").get<std::vector<int32_t>>();
                    // The four numbers are taken as left, top, right, bottom, in that order.
                    if (bounds.size() != 4) throw LoadError(file.string() + ": dialog " + id + ": bounds need four numbers");
                    entry.bounds = KvIntRect{bounds[0], bounds[1], bounds[2], bounds[3]};
                    entry.text = item.value("text", "");
                    described.items.push_back(std::move(entry));
                }
                // A non-numeric key throws LoadError from parseId, which is not a json exception,
                // so it passes through the catch below with its own message.
                resources.dialogs[parseId(id, file)] = std::move(described);
            }
        }
    } catch (const nlohmann::json::exception& error) {
        throw LoadError(file.string() + ": malformed resource file (" + error.what() + ")");
    }

    // The kind and version are checked only after the whole file has parsed, so a malformed file
    // is reported as malformed, not as the wrong kind.
    if (resources.properties.kind != "SPEA")
        throw LoadError(file.string() + ": plug-in kind \"" + resources.properties.kind + "\" is not SPEA");
    if (resources.properties.interfaceVersion != 2)
        throw LoadError(file.string() + ": interface version " + std::to_string(resources.properties.interfaceVersion) +
                        " is not supported (2 is)");
    return resources;
}

}  // namespace kelvo::host
