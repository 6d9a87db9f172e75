// A loaded plug-in's record: its resource file read and checked (property list, string tables,
// dialogs), its library and entry point once loaded, and the globals slot the host keeps for it.
//
// A plug-in is a resource file NAME.json (property list 16000, string tables, dialogs) beside
// its library. The property list names the library, the kind ("SPEA"), the interface version
// (2) and the entry point. The suites read plug-ins' resources through this record only; the
// loader (loader/loader.h) fills it.
#pragma once

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "kelvo/sdk/sdk.h"
#include "toolkit/toolkit.h"

namespace kelvo::host {

class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PropertyList {
    std::string kind;
    int32_t interfaceVersion = 0;
    std::string entryPoint;
    std::string library;  // file name, relative to the resource file's folder
};

struct Resources {
    PropertyList properties;
    std::map<int32_t, std::vector<std::string>> strings;  // table id -> entries from 0
    std::map<int32_t, toolkit::DialogResource> dialogs;

    // Entry `index` of table `table`, or null when missing.
    const std::string* string(int32_t table, int32_t index) const;
    const toolkit::DialogResource* dialog(int32_t id) const;
};

// Reads and checks a resource file. Throws LoadError naming the file and the fault.
Resources readResources(const std::filesystem::path& file);

struct Plugin {
    std::string name;  // the resource file's stem, e.g. KV07_Tessivo
    std::filesystem::path resourceFile, libraryPath;
    Resources resources;
    void* library = nullptr;
    KvPluginMainProc main = nullptr;
    void* globals = nullptr;  // the slot the host keeps for the plug-in
    bool started = false;

    KvPluginRef reference() { return reinterpret_cast<KvPluginRef>(this); }
};

}  // namespace kelvo::host
