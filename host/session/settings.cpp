/*
 * Keeps each filter's parameter records between sessions: load parses the JSON file into a map
 * from filter name to an optional last record and a map of named records, the getters and setters
 * read and change only that map, and save writes the whole map back. Records are raw bytes, and
 * the file holds them as hexadecimal through toHex and fromHex. recordOf copies a filter's current
 * parameter block out of its host handle. Nothing is seen before load runs, and changes reach the
 * file only when save runs.
 */
#include "session/settings.h"

#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "io/io.h"

namespace kelvo::session {

namespace {

// 16 << 20 is 16 MiB: the limit handed to io::readFileLimited for the settings file.
constexpr std::size_t kMaxSettingsBytes = 16 << 20;
// 1 << 20 is 1 MiB, so fromHex turns away text of more than 2,097,152 hex digits.
constexpr std::size_t kMaxRecordBytes = 1 << 20;  // the largest record read

}  // namespace

// XDG_CONFIG_HOME counts only when it is an absolute path, and so does HOME; an empty or relative
// value falls through. With neither, the empty path makes load find no settings and makes save
// throw.
std::filesystem::path SettingsStore::defaultFile() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/')
        return std::filesystem::path(xdg) / "kelvo" / "settings.json";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
        return std::filesystem::path(home) / ".config" / "kelvo" / "settings.json";
    return {};
}

// Clearing first means a reload never keeps entries from before. A missing file leaves the store
// empty without a warning, and so does one whose existence cannot be checked, because the
// error_code form of exists reports false then.
void SettingsStore::load(std::vector<std::string>* warnings) {
    filters_.clear();
    std::error_code error;
    if (file_.empty() || !std::filesystem::exists(file_, error)) return;
    // Every rejection goes through here and clears what was read so far. The file is taken whole
    // or not at all: one damaged record of one filter discards every filter's settings.
    auto ignored = [&](const std::string& why) {
        filters_.clear();
        if (warnings != nullptr) warnings->push_back("the saved settings in " + file_.string() + " are ignored: " + why);
    };
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(io::readFileLimited(file_.string(), kMaxSettingsBytes));
    } catch (const std::exception& failure) {
        return ignored(std::string("they cannot be read (") + failure.what() + ")");
    }
    if (!json.is_object() || json.value("format", std::string()) != "kelvo-settings") return ignored("not a settings file");
    const nlohmann::json version = json.value("version", nlohmann::json());
    // The version must be a JSON integer equal to kVersion. Anything else, such as "1" or 2, is
    // shown in the warning as its JSON text cut to 20 characters.
    if (!version.is_number_integer() || version.get<int64_t>() != kVersion)
        return ignored("they are of another version of kelvo (" + version.dump().substr(0, 20) + ", this one reads " +
                       std::to_string(kVersion) + ")");
    // A missing "filters" reads as an empty object, so a file with only the format and version
    // loads as no settings.
    const nlohmann::json filters = json.value("filters", nlohmann::json::object());
    if (!filters.is_object()) return ignored("\"filters\" is not an object");
    for (const auto& [name, kept] : filters.items()) {
        if (!kept.is_object()) return ignored("the settings of " + name + " are not an object");
        Kept entry;
        // "last" is optional, but when it is present it must be a string of hex digits that
        // fromHex accepts; otherwise the whole file is ignored.
        if (kept.contains("last")) {
            auto bytes = kept["last"].is_string() ? fromHex(kept["last"].get<std::string>()) : std::nullopt;
            if (!bytes) return ignored("the last settings of " + name + " are damaged");
            entry.last = std::move(*bytes);
        }
        // "named" is optional as well; when present, it must be an object whose every value is a
        // hex string.
        const nlohmann::json named = kept.value("named", nlohmann::json::object());
        if (!named.is_object()) return ignored("the saved settings of " + name + " are not an object");
        for (const auto& [saved, text] : named.items()) {
            auto bytes = text.is_string() ? fromHex(text.get<std::string>()) : std::nullopt;
            if (!bytes) return ignored("the settings \"" + saved + "\" of " + name + " are damaged");
            entry.named[saved] = std::move(*bytes);
        }
        filters_[name] = std::move(entry);
    }
}

// Writes every entry, even one whose last and named are both empty (left by remove taking its
// final name); such an entry is written as {}, and "named" is left out whenever it is empty.
void SettingsStore::save() const {
    if (file_.empty()) throw io::Error("there is no configuration folder for the settings (HOME is not set)");
    nlohmann::json filters = nlohmann::json::object();
    for (const auto& [name, kept] : filters_) {
        nlohmann::json entry = nlohmann::json::object();
        if (kept.last) entry["last"] = toHex(*kept.last);
        nlohmann::json named = nlohmann::json::object();
        for (const auto& [saved, record] : kept.named) named[saved] = toHex(record);
        if (!named.empty()) entry["named"] = std::move(named);
        filters[name] = std::move(entry);
    }
    nlohmann::json json = {{"format", "kelvo-settings"}, {"version", kVersion}, {"filters", std::move(filters)}};
    std::error_code error;
    // The error_code overload keeps create_directories from throwing; a folder that already exists
    // is no failure.
    std::filesystem::create_directories(file_.parent_path(), error);
    // dump(1) indents by one space per level; the file ends with a newline.
    io::writeFileAtomically(file_.string(), json.dump(1) + "\n");
}

std::optional<std::string> SettingsStore::last(const std::string& filter) const {
    auto found = filters_.find(filter);
    // A filter with an entry but no last record also gives nothing.
    return found == filters_.end() ? std::nullopt : found->second.last;
}

std::optional<std::string> SettingsStore::named(const std::string& filter, const std::string& name) const {
    auto found = filters_.find(filter);
    if (found == filters_.end()) return std::nullopt;
    auto saved = found->second.named.find(name);
    return saved == found->second.named.end() ? std::nullopt : std::optional<std::string>(saved->second);
}

// filters_ is a std::map, so the names come in byte order: "B" before "a". The same holds for
// names() below.
std::vector<std::string> SettingsStore::filters() const {
    std::vector<std::string> names;
    for (const auto& [name, kept] : filters_) names.push_back(name);
    return names;
}

std::vector<std::string> SettingsStore::names(const std::string& filter) const {
    std::vector<std::string> names;
    if (auto found = filters_.find(filter); found != filters_.end())
        for (const auto& [name, record] : found->second.named) names.push_back(name);
    return names;
}

// operator[] makes the filter's entry when it has none. Both setters change memory only, until
// save.
void SettingsStore::setLast(const std::string& filter, std::string record) { filters_[filter].last = std::move(record); }

void SettingsStore::setNamed(const std::string& filter, const std::string& name, std::string record) {
    filters_[filter].named[name] = std::move(record);
}

// False when the filter or the name is unknown. The filter's entry stays even after its last named
// record goes.
bool SettingsStore::remove(const std::string& filter, const std::string& name) {
    auto found = filters_.find(filter);
    return found != filters_.end() && found->second.named.erase(name) > 0;
}

// parameters is a handle. A null handle gives nothing, which is the case before the filter first
// allocates it, and so does a size the host reports as negative. Otherwise the result is a copy of
// `size` bytes from where the handle points.
std::optional<std::string> recordOf(host::Host& host, const host::FilterRecord& filter) {
    if (filter.parameters == nullptr) return std::nullopt;
    const int32_t size = host.handleSize(filter.parameters);
    if (size < 0) return std::nullopt;
    return std::string(static_cast<const char*>(*filter.parameters), static_cast<std::size_t>(size));
}


// Each byte gives two digits, high nibble first: 0xA7 gives 10 → 'a', then 7 → '7', so "a7".
// Reading the bytes as unsigned char keeps bytes above 127 from indexing kDigits with a negative
// value.
std::string toHex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

// Text of odd length or more than twice kMaxRecordBytes gives nothing. Digits of either case are
// taken, so "4F" and "4f" both give 4 × 16 + 15 = 79. Any other character anywhere gives nothing,
// not a partial result.
std::optional<std::string> fromHex(const std::string& text) {
    if (text.size() % 2 != 0 || text.size() > 2 * kMaxRecordBytes) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

}  // namespace kelvo::session
