#include "io/rsvg_library.h"

#include <dlfcn.h>

#include <deque>
#include <mutex>
#include <type_traits>

namespace kelvo::io {
namespace {

constexpr const char* kRsvgFile = "librsvg-2.so.2";

std::mutex gMutex;
std::string gFile = kRsvgFile;
std::deque<Rsvg> gTables;  // every table loaded, kept: callers may hold one for the life of the process
const Rsvg* gLoaded = nullptr;

}  // namespace

const Rsvg* loadRsvg(std::string* cause) {
    std::lock_guard lock(gMutex);
    if (gLoaded) return gLoaded;
    auto failed = [&](const char* message) {
        if (cause) *cause = gFile + ": " + (message ? message : "unknown error");
        return nullptr;
    };
    ::dlerror();
    void* library = ::dlopen(gFile.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return failed(::dlerror());
    Rsvg rsvg;
    bool complete = true;
    const char* missing = nullptr;
    // dlsym on the library's handle also finds the functions of the libraries it loaded (GLib's).
    auto bind = [&](auto& function, const char* name) {
        void* symbol = complete ? ::dlsym(library, name) : nullptr;
        if (complete && !symbol) complete = false, missing = ::dlerror();
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(symbol);
    };
#define KELVO_RSVG_BIND(symbol, name) bind(rsvg.name, #symbol);
    KELVO_RSVG_FUNCTIONS(KELVO_RSVG_BIND)
#undef KELVO_RSVG_BIND
    if (!complete) {
        std::string message = missing ? missing : "a function is missing";
        ::dlclose(library);
        return failed(message.c_str());
    }
    gLoaded = &gTables.emplace_back(rsvg);
    return gLoaded;
}

void setRsvgFileForTesting(std::string file) {
    std::lock_guard lock(gMutex);
    gFile = file.empty() ? kRsvgFile : std::move(file);
    gLoaded = nullptr;
}

}  // namespace kelvo::io
