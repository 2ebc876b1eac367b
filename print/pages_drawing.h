// The calls of the drawing libraries that the pages make, cairo's and libpng's, each
// through a pointer of the library call's own name inside namespace pages, and the
// loading of the libraries. Only the page files include it.
#pragma once

#include <cairo-pdf.h>
#include <cairo.h>
#include <png.h>

#include <string>

namespace pages {

// cairo and libpng are opened when the first PDF or PNG page is drawn, not when the
// program starts: loading them, and the X libraries cairo brings along, would cost
// every start more than a small search takes (bench/RESULTS.md). Each call below goes
// through a pointer of the same name, which code inside namespace pages finds before
// the library's declaration.
#define QUADR_DRAWING_CALLS(X) \
    X(cairo_create) \
    X(cairo_destroy) \
    X(cairo_fill) \
    X(cairo_identity_matrix) \
    X(cairo_image_surface_create) \
    X(cairo_image_surface_get_data) \
    X(cairo_image_surface_get_height) \
    X(cairo_image_surface_get_stride) \
    X(cairo_image_surface_get_width) \
    X(cairo_line_to) \
    X(cairo_move_to) \
    X(cairo_paint) \
    X(cairo_pattern_destroy) \
    X(cairo_pdf_surface_create_for_stream) \
    X(cairo_pdf_surface_set_metadata) \
    X(cairo_pop_group) \
    X(cairo_push_group) \
    X(cairo_rectangle) \
    X(cairo_restore) \
    X(cairo_save) \
    X(cairo_scale) \
    X(cairo_select_font_face) \
    X(cairo_set_font_size) \
    X(cairo_set_line_cap) \
    X(cairo_set_line_width) \
    X(cairo_set_source) \
    X(cairo_set_source_rgb) \
    X(cairo_show_page) \
    X(cairo_show_text) \
    X(cairo_status) \
    X(cairo_status_to_string) \
    X(cairo_stroke) \
    X(cairo_surface_destroy) \
    X(cairo_surface_finish) \
    X(cairo_surface_flush) \
    X(cairo_surface_status) \
    X(cairo_text_extents) \
    X(cairo_translate) \
    X(png_create_info_struct) \
    X(png_create_write_struct_2) \
    X(png_destroy_write_struct) \
    X(png_get_error_ptr) \
    X(png_get_io_ptr) \
    X(png_get_mem_ptr) \
    X(png_longjmp) \
    X(png_set_IHDR) \
    X(png_set_bgr) \
    X(png_set_compression_level) \
    X(png_set_filler) \
    X(png_set_filter) \
    X(png_set_longjmp_fn) \
    X(png_set_pHYs) \
    X(png_set_write_fn) \
    X(png_write_end) \
    X(png_write_info) \
    X(png_write_row)
#define QUADR_POINTER_DECLARATION(name) extern decltype(&::name) name;
QUADR_DRAWING_CALLS(QUADR_POINTER_DECLARATION)
#undef QUADR_POINTER_DECLARATION

// Whether the drawing libraries could be loaded: empty when done, else why not, and
// whether it was for want of memory.
struct DrawingLibraries {
    std::string failure;
    bool noMemory;
};
// Loads the libraries once and finds every call (pages_drawing.cpp).
const DrawingLibraries& LoadDrawingLibraries();

}  // namespace pages
