/*
 * Loads plug-ins described by JSON resource files, opens their shared libraries with dlopen, and
 * calls their entry point with messages. discover and add create plug-in records and register them
 * with the host. start and reload open the library, and shutdown and unload close it. Every call
 * goes through deliver, which tracks nesting for callObserver and stores the globals slot the
 * plug-in returns in the message. The filter calls wrap Get Parameters and Go in a named document
 * command, unless the command is held.
 */
#include "loader/loader.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace kelvo::host {

namespace {

// Each character goes through unsigned char before tolower, so bytes above 127 do not become
// negative arguments.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// "KV07_Tessivo" -> "tessivo"
std::string shortName(const std::string& name) {
    // Keeps what follows the first underscore: "A_B_C" gives "b_c". A name without an underscore
    // is only lowercased.
    auto underscore = name.find('_');
    return lower(underscore == std::string::npos ? name : name.substr(underscore + 1));
}

// A fresh message for each call, carrying the globals the plug-in left in the previous one.
KvMessage messageFor(Host& host, Plugin& plugin) {
    return KvMessage{kKvMessageCheckWord, plugin.reference(), plugin.globals, host.basicSuite()};
}

struct Command {
    doc::Document& document;
    bool close;
    std::string name;
    // Commits the step when the Command leaves scope, so Go closes its command even when the
    // plug-in call throws.
    ~Command() {
        if (close) document.commitCommand(name);
    }
};

}  // namespace

// A document command spans Get Parameters and the Go after it.
// The step it makes in the document's history is named after the filter ("Tessivo").
std::string Loader::stepName(const FilterRecord& filter) {
    // Strips trailing dots and spaces: "Tessivo..." gives "Tessivo". A title made only of dots
    // gives an empty name.
    std::string name = filter.title;
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    return name;
}

Loader::Loader(Host& host) : host_(host) {}

Loader::~Loader() {
    // Failures are reported, never thrown. The host forgets each record even when shutting it down
    // threw.
    for (auto& plugin : plugins_) {
        // A destructor cannot hand a failure back: it is reported through the host's choke point.
        try {
            if (plugin->started) passResult(shutdown(*plugin), "shutting a plug-in down");
            closeLibrary(*plugin);
        } catch (...) {
            passResult(currentExceptionResult(), "unloading a plug-in");
        }
        host_.removePlugin(plugin.get());
    }
}

std::vector<std::filesystem::path> Loader::defaultFolders(const std::filesystem::path& programDir) {
    std::vector<std::filesystem::path> folders;
    if (const char* path = std::getenv("KELVO_PLUGIN_PATH")) {
        std::string list = path;
        std::size_t start = 0;
        // Splits on ':' and skips empty entries, so "a::b:" gives a and b. Using <= lets the last
        // segment be read; start then passes size() and the loop ends.
        while (start <= list.size()) {
            std::size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            if (end > start) folders.emplace_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    folders.push_back(programDir / "plugins");
    // The installed layout: <prefix>/bin/kelvo finds <prefix>/lib/kelvo/plugins.
    folders.push_back(programDir.parent_path() / "lib" / "kelvo" / "plugins");
    return folders;
}

std::vector<std::string> Loader::discover(const std::vector<std::filesystem::path>& folders) {
    std::vector<std::string> warnings;
    for (const auto& folder : folders) {
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) continue;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.path().extension() == ".json") files.push_back(entry.path());
        // Sorted, so the plug-ins of a folder are added in path order rather than in the order the
        // file system lists them.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            // The first folder that has a plug-in wins.
            if (find(file.stem().string()) != nullptr) continue;
            try {
                add(file);
            } catch (const LoadError& failure) {
                // Only LoadError becomes a warning; any other exception leaves discover.
                warnings.push_back(failure.what());
            }
        }
    }
    return warnings;
}

Plugin& Loader::add(const std::filesystem::path& resourceFile) {
    auto plugin = std::make_unique<Plugin>();
    plugin->name = resourceFile.stem().string();
    plugin->resourceFile = resourceFile;
    plugin->resources = readResources(resourceFile);
    // The library is named relative to the folder of its resource file.
    plugin->libraryPath = resourceFile.parent_path() / plugin->resources.properties.library;
    host_.addPlugin(plugin.get());
    plugins_.push_back(std::move(plugin));
    return *plugins_.back();
}

Plugin* Loader::find(const std::string& name) const {
    std::string wanted = lower(name);
    for (const auto& plugin : plugins_) {
        // Plug-in names are searched before registered filter names, so a plug-in wins a clash.
        if (lower(plugin->name) == wanted || shortName(plugin->name) == wanted) return plugin.get();
    }
    for (const auto& filter : host_.filters()) {
        if (lower(filter->name) == wanted || shortName(filter->name) == wanted) return filter->plugin;
    }
    return nullptr;
}

void Loader::openLibrary(Plugin& plugin) {
    if (plugin.library != nullptr) return;
    // RTLD_NOW resolves every symbol at load time, so a missing symbol fails here instead of in
    // the middle of a call.
    void* library = dlopen(plugin.libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        throw LoadError(plugin.libraryPath.string() + ": cannot be loaded (" + (reason ? reason : "unknown") + ")");
    }
    void* entry = dlsym(library, plugin.resources.properties.entryPoint.c_str());
    if (entry == nullptr) {
        // Closed again, so a missing entry point leaves the record unloaded.
        dlclose(library);
        throw LoadError(plugin.libraryPath.string() + ": no entry point \"" + plugin.resources.properties.entryPoint + "\"");
    }
    plugin.library = library;
    plugin.main = reinterpret_cast<KvPluginMainProc>(entry);
}

void Loader::closeLibrary(Plugin& plugin) {
    if (plugin.library == nullptr) return;
    dlclose(plugin.library);
    plugin.library = nullptr;
    // main is cleared with the library, so deliver refuses to call into code that is no longer
    // loaded.
    plugin.main = nullptr;
}

KvResult Loader::deliver(Plugin& plugin, const char* caller, const char* selector, void* message) {
    if (plugin.main == nullptr) throw LoadError(plugin.name + ": not loaded");
    struct Depth {
        Loader& loader;
        const Plugin& plugin;
        Depth(Loader& l, const Plugin& p) : loader(l), plugin(p) {
            // Only the outermost call notifies the observer. Nested calls, such as a dialog's
            // notifiers, only change the count, and the destructor runs even when the plug-in call
            // throws.
            if (loader.depth_++ == 0 && loader.callObserver) loader.callObserver(&plugin);
        }
        ~Depth() {
            if (--loader.depth_ == 0 && loader.callObserver) loader.callObserver(nullptr);
        }
    } depth(*this, plugin);
    KvResult result = plugin.main(caller, selector, message);
    // Every caller passes a KvMessage, or a KvFilterMessage whose first member is one, so reading
    // globals back through this cast finds the common fields.
    plugin.globals = static_cast<KvMessage*>(message)->globals;
    return result;
}

KvResult Loader::send(Plugin& plugin, const char* caller, const char* selector) {
    KvMessage message = messageFor(host_, plugin);
    return deliver(plugin, caller, selector, &message);
}

KvResult Loader::start(Plugin& plugin) {
    openLibrary(plugin);
    KvResult result = send(plugin, kKvCallerInterface, kKvSelectorStartup);
    // Set even when Startup returned a failure, so Shutdown is still sent later. If openLibrary
    // throws, the flag stays as it was.
    plugin.started = true;
    return result;
}

KvResult Loader::shutdown(Plugin& plugin) {
    KvResult result = kResultOk;
    // Shutdown is sent only to a loaded library. The library is closed whatever the result.
    if (plugin.library != nullptr) result = send(plugin, kKvCallerInterface, kKvSelectorShutdown);
    plugin.started = false;
    closeLibrary(plugin);
    return result;
}

KvResult Loader::unload(Plugin& plugin) {
    KvResult result = send(plugin, kKvCallerAccess, kKvSelectorUnload);
    closeLibrary(plugin);
    return result;
}

KvResult Loader::reload(Plugin& plugin) {
    openLibrary(plugin);
    return send(plugin, kKvCallerAccess, kKvSelectorReload);
}

KvResult Loader::getParameters(FilterRecord& filter) {
    Plugin& plugin = *filter.plugin;
    host_.document().beginCommand();
    KvFilterMessage message{messageFor(host_, plugin), reinterpret_cast<KvFilterHandle>(&filter), filter.parameters};
    // Points into this call's local message only, and is cleared as soon as the call returns.
    filter.dialogParameters = &message.parameters;
    KvResult result = deliver(plugin, kKvCallerFilter, kKvSelectorGetParameters, &message);
    filter.dialogParameters = nullptr;
    filter.parameters = message.parameters;
    // A failed Get Parameters is followed by no Go, so it commits the command it opened here.
    if (result != kResultOk && !held_) host_.document().commitCommand(stepName(filter));
    return result;
}

KvResult Loader::go(FilterRecord& filter) {
    Plugin& plugin = *filter.plugin;
    doc::Document& document = host_.document();
    // Created before beginCommand. It commits the named step when go returns or throws, unless the
    // command is held.
    Command command{document, !held_, stepName(filter)};
    document.beginCommand();
    KvFilterMessage message{messageFor(host_, plugin), reinterpret_cast<KvFilterHandle>(&filter), filter.parameters};
    KvResult result = deliver(plugin, kKvCallerFilter, kKvSelectorGo, &message);
    filter.parameters = message.parameters;
    return result;
}

KvResult Loader::runFilter(FilterRecord& filter) {
    KvResult result = getParameters(filter);
    // The failed Get Parameters has already committed its command, so Go is not sent.
    if (result != kResultOk) return result;
    return go(filter);
}

}  // namespace kelvo::host
