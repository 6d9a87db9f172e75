// librsvg, opened at run time like cairo (cairo_library.h): PDF and PNG output draw the
// elements a document keeps without modeling them (text, images, filters, masks, clipped
// content) by handing their markup to it. Only its headers are used at build time.
#pragma once

#include <librsvg/rsvg.h>

#include <string>
#include <string_view>

namespace kelvo::io {

// The functions the program calls, each under its full name without the library's prefix.
#define KELVO_RSVG_FUNCTIONS(X)                                                                                          \
    X(rsvg_handle_new_with_flags, new_with_flags) X(rsvg_handle_read_stream_sync, read_stream_sync)                      \
    X(rsvg_handle_set_dpi, set_dpi) X(rsvg_handle_render_layer, render_layer)                                            \
    X(rsvg_handle_get_geometry_for_layer, geometry_for_layer) X(g_memory_input_stream_new_from_data, memory_stream)      \
    X(g_object_unref, object_unref) X(g_error_free, error_free)

struct Rsvg {
#define KELVO_RSVG_POINTER(symbol, name) decltype(&::symbol) name = nullptr;
    KELVO_RSVG_FUNCTIONS(KELVO_RSVG_POINTER)
#undef KELVO_RSVG_POINTER
};

// The functions of librsvg-2.so.2 (and of the GLib it loads), loaded by the first call and kept
// for the life of the process; null when the library or a function cannot be loaded, with the
// cause in `cause` when given. The next call after a failure tries again. Safe from any thread.
const Rsvg* loadRsvg(std::string* cause = nullptr);

// For tests: the library file that later loads open in place of librsvg-2.so.2 (empty for it
// again). The functions loaded so far are forgotten, not unloaded.
void setRsvgFileForTesting(std::string file);

}  // namespace kelvo::io
