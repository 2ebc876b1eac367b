// Reading back the PNG pages in the tests: the colour of a pixel, and a colour as
// text for a failure's message.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "print/pages.h"

namespace testpng {

// The sRGB colour of a pixel of a PNG image.
struct Image {
    cairo_surface_t* surface;
    explicit Image(const std::string& path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Image() { cairo_surface_destroy(surface); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    bool Ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    PieceColour At(double x, double y) const {
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const auto px = static_cast<int>(x), py = static_cast<int>(y);
        uint32_t v;
        std::memcpy(&v, data + py * stride + px * 4, 4);
        return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    }
};

inline std::string Describe(const PieceColour& c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

}  // namespace testpng
