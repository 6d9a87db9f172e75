// cairo, opened at run time on first use: only PNG output of what our own drawing does not do
// (gradients, opacity and blending modes) and PDF output of gradient paint need it, and linking
// it would load it and the libraries it pulls in (pixman, X11, freetype, fontconfig, …) into
// every run of the program. cairo's own headers give the types and constants; the functions
// come from a table filled by dlopen and dlsym.
#pragma once

#include <cairo-pdf.h>
#include <cairo.h>

#include <string>
#include <string_view>

namespace kelvo::io {

// The cairo functions the program calls, each under its name without the "cairo_" prefix.
#define KELVO_CAIRO_FUNCTIONS(X)                                                                                           \
    X(clip) X(close_path) X(create) X(curve_to) X(destroy) X(fill) X(fill_preserve) X(get_matrix) X(identity_matrix)       \
    X(image_surface_create) X(image_surface_create_for_data) X(image_surface_get_data) X(image_surface_get_height)         \
    X(image_surface_get_stride) X(image_surface_get_width) X(line_to) X(matrix_init) X(matrix_invert) X(move_to)           \
    X(new_path) X(paint_with_alpha) X(path_extents) X(pattern_add_color_stop_rgba) X(pattern_create_linear)                \
    X(pattern_create_radial) X(pattern_destroy) X(pattern_set_extend) X(pattern_set_matrix)                                \
    X(pdf_surface_create_for_stream) X(pop_group_to_source) X(push_group) X(rectangle) X(restore) X(save) X(scale)         \
    X(set_dash) X(recording_surface_create) X(pattern_create_for_surface) X(stroke_preserve)                              \
    X(set_fill_rule) X(set_line_cap) X(set_line_join) X(set_line_width) X(set_matrix) X(set_miter_limit) X(set_operator)   \
    X(set_source) X(set_source_rgb) X(set_source_rgba) X(set_source_surface) X(set_tolerance) X(show_page) X(status)      \
    X(status_to_string)                                                                                                   \
    X(stroke) X(surface_destroy) X(surface_finish) X(surface_flush) X(surface_mark_dirty) X(surface_status) X(translate)

struct Cairo {
#define KELVO_CAIRO_POINTER(name) decltype(&::cairo_##name) name = nullptr;
    KELVO_CAIRO_FUNCTIONS(KELVO_CAIRO_POINTER)
#undef KELVO_CAIRO_POINTER
};

// The functions of libcairo.so.2, loaded by the first call and kept for the life of the process
// (the library is never closed, so the table stays valid). When the library or one of the
// functions cannot be loaded, throws io::Error "`purpose` needs cairo (libcairo.so.2): <cause>"
// (purpose such as "PNG output"), and the next call tries again. Safe to call from any thread.
const Cairo& loadCairo(std::string_view purpose);

// For tests: the library file that later loads open in place of libcairo.so.2 (empty for
// libcairo.so.2 again). The functions loaded so far are forgotten, not unloaded.
void setCairoFileForTesting(std::string file);

}  // namespace kelvo::io
