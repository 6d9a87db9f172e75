// Filter settings that outlive a session: each filter's record as its last OK left it, and
// records the user saved under a name ("Mine: NAME" beside the presets). A record is the
// filter's parameter block, byte for byte: loaded into the block before the dialog opens, it
// opens the dialog as that OK left it, exactly as a later use within one session does.
//
// The file is $XDG_CONFIG_HOME/kelvo/settings.json (XDG_CONFIG_HOME defaults to ~/.config):
// {"format": "kelvo-settings", "version": 1, "filters": {NAME: {"last": HEX, "named": {NAME:
// HEX}}}}. It is written whole or not at all. A file that cannot be read or parsed, or of
// another version, is ignored with a warning (and left as it is until settings are saved).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "suites/host.h"

namespace kelvo::session {

class SettingsStore {
public:
    static constexpr int kVersion = 1;
    // The user's settings file; empty when there is no configuration folder (no HOME).
    static std::filesystem::path defaultFile();

    explicit SettingsStore(std::filesystem::path file) : file_(std::move(file)) {}
    const std::filesystem::path& file() const { return file_; }
    // Reads the file; a missing file is no settings, a bad one a warning.
    void load(std::vector<std::string>* warnings);
    // Writes the file atomically. Throws io::Error with a one-line reason.
    void save() const;

    std::optional<std::string> last(const std::string& filter) const;
    std::optional<std::string> named(const std::string& filter, const std::string& name) const;
    // Filter names that have settings, and a filter's saved names, sorted.
    std::vector<std::string> filters() const;
    std::vector<std::string> names(const std::string& filter) const;
    void setLast(const std::string& filter, std::string record);
    void setNamed(const std::string& filter, const std::string& name, std::string record);
    bool remove(const std::string& filter, const std::string& name);

private:
    struct Kept {
        std::optional<std::string> last;
        std::map<std::string, std::string> named;
    };
    std::filesystem::path file_;
    std::map<std::string, Kept> filters_;
};

// The filter's parameter block as bytes; nothing before its first use.
std::optional<std::string> recordOf(host::Host& host, const host::FilterRecord& filter);

// Bytes as lowercase hexadecimal, and back (nothing for text that is not).
std::string toHex(const std::string& bytes);
std::optional<std::string> fromHex(const std::string& text);

}  // namespace kelvo::session
