/*
 * Opens the cairo library on first use under a mutex, fills a Cairo table with dlsym for every
 * name in KELVO_CAIRO_FUNCTIONS, and returns that table on later calls. A failed open or lookup
 * throws io::Error and caches nothing, so the next call tries again. Old tables stay in a deque,
 * so references already handed out stay valid.
 */
#include "io/cairo_library.h"

#include <dlfcn.h>

#include <deque>
#include <mutex>
#include <type_traits>

#include "io/io.h"

namespace kelvo::io {
namespace {

constexpr const char* kCairoFile = "libcairo.so.2";

std::mutex gMutex;
std::string gFile = kCairoFile;
// A deque keeps earlier elements in place on emplace_back, so no returned reference is
// invalidated.
std::deque<Cairo> gTables;  // every table loaded, kept: callers may hold one for the life of the process
const Cairo* gLoaded = nullptr;

std::string dlError() {
    const char* message = ::dlerror();
    return message ? message : "unknown error";
}

}  // namespace

const Cairo& loadCairo(std::string_view purpose) {
    std::lock_guard lock(gMutex);
    if (gLoaded) return *gLoaded;
    auto failure = [&](const std::string& cause) { return Error(std::string(purpose) + " needs cairo (" + gFile + "): " + cause); };
    ::dlerror();
    void* library = ::dlopen(gFile.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) throw failure(dlError());
    Cairo cairo;
    // A library without every function is closed again: nothing of it is used.
    auto bind = [&](auto& function, const char* name) {
        void* symbol = ::dlsym(library, name);
        if (!symbol) {
            Error error = failure(dlError());
            ::dlclose(library);
            throw error;
        }
        // The pointer type comes from cairo's own declaration, so each entry has its header's
        // signature.
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(symbol);
    };
#define KELVO_CAIRO_BIND(name) bind(cairo.name, "cairo_" #name);
    KELVO_CAIRO_FUNCTIONS(KELVO_CAIRO_BIND)
#undef KELVO_CAIRO_BIND
    gLoaded = &gTables.emplace_back(cairo);
    return *gLoaded;
}

void setCairoFileForTesting(std::string file) {
    std::lock_guard lock(gMutex);
    gFile = file.empty() ? kCairoFile : std::move(file);
    // Clearing gLoaded makes the next loadCairo open the new file; the old library is left loaded.
    gLoaded = nullptr;
}

}  // namespace kelvo::io
