// Finding plug-ins by their resource files, loading their libraries and sending them messages.
// The plug-in record itself (plugin/plugin.h) is the floor the suites stand on too; the loader
// stands on the suites. The loader keeps each plug-in's globals slot across Unload/Reload and
// each filter's parameter block for as long as it runs.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kelvo/sdk/sdk.h"
#include "plugin/plugin.h"
#include "suites/host.h"
#include "toolkit/toolkit.h"

namespace kelvo::host {

class Loader {
public:
    explicit Loader(Host& host);
    ~Loader();  // shuts every started plug-in down and unloads it
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    // The folders of $KELVO_PLUGIN_PATH (colon-separated), then `programDir`/plugins (the
    // build tree), then `programDir`/../lib/kelvo/plugins (an installed program).
    static std::vector<std::filesystem::path> defaultFolders(const std::filesystem::path& programDir);
    // Adds every plug-in found in the folders; a bad resource file is skipped with a warning.
    std::vector<std::string> discover(const std::vector<std::filesystem::path>& folders);
    // Adds one plug-in by its resource file. Throws LoadError.
    Plugin& add(const std::filesystem::path& resourceFile);
    const std::vector<std::unique_ptr<Plugin>>& plugins() const { return plugins_; }
    // By registered name, plug-in name, or short form ("tessivo" for "KV07_Tessivo"), any case.
    Plugin* find(const std::string& name) const;

    // Loads the library and sends "SP Interface"/"Startup". Throws LoadError when the library
    // or its entry point cannot be loaded; returns the plug-in's result otherwise.
    KvResult start(Plugin& plugin);
    // Sends "Shutdown" and unloads the library.
    KvResult shutdown(Plugin& plugin);
    // "SP Access": Unload (then dlclose) and Reload (dlopen first); the globals slot is carried.
    KvResult unload(Plugin& plugin);
    KvResult reload(Plugin& plugin);
    // Any message with the common fields; the globals slot is read back afterwards.
    KvResult send(Plugin& plugin, const char* caller, const char* selector);
    // "AI Filter" messages for a registered filter. Get Parameters opens a command on the
    // document that the following Go closes; a Go on its own opens and closes its own.
    KvResult getParameters(FilterRecord& filter);
    KvResult go(FilterRecord& filter);
    // Get Parameters, then Go when it returned 0; the command is closed in every case.
    KvResult runFilter(FilterRecord& filter);
    // While held, neither closes the document's command: its opener closes it (the session adds
    // the command's recipe to the same step).
    void holdCommand(bool held) { held_ = held; }
    // The step name of a filter's command ("Tessivo").
    static std::string stepName(const FilterRecord& filter);

    // Told of the plug-in a message goes to as the outermost call into plug-in code begins, and of
    // null when it returns (the studio keeps where it is, to know which plug-in a crash was in).
    std::function<void(const Plugin*)> callObserver;

private:
    bool held_ = false;
    int depth_ = 0;  // messages being delivered, nested (a dialog's notifiers run inside one)
    void openLibrary(Plugin& plugin);
    void closeLibrary(Plugin& plugin);
    KvResult deliver(Plugin& plugin, const char* caller, const char* selector, void* message);
    Host& host_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
};

}  // namespace kelvo::host
