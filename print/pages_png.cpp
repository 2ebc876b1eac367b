// The PNG pages: each page's image compressed with libpng, on other threads while
// the next pages are drawn, and written into its own file.
//
// libpng writes the page images rather than cairo, which tries every row filter on
// every row and takes three times as long on these mostly white pages. The images are
// compressed on other threads, as many at a time as there are cores, while the next
// pages are drawn; the files are written in page order on the drawing thread.
#include "print/pages_png.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "print/driver.h"
#include "print/pages.h"
#include "print/pages_document.h"
#include "print/pages_drawing.h"
#include "print/pages_style.h"
#include "print/print.h"

namespace pages {
namespace {

// The row filter and the compression level.
constexpr int PngRowFilter = PNG_FILTER_UP;
constexpr int PngCompressionLevel = 6;

// A page image compressed: the PNG file's bytes, or what went wrong. The compressing
// thread takes its memory from malloc only, never from operator new, whose failure
// ends the program and must be met on the main thread: running out of memory is
// noted here and the main thread ends the program for it.
constexpr size_t PngErrorRoom = 160;
struct EncodedPng {
    unsigned char* bytes = nullptr;
    size_t size = 0, room = 0;
    bool outOfMemory = false;
    char error[PngErrorRoom] = {};  // libpng's reason; empty when none
    EncodedPng() = default;
    EncodedPng(EncodedPng&& other) noexcept : size(other.size), room(other.room), outOfMemory(other.outOfMemory) {
        bytes = std::exchange(other.bytes, nullptr);
        std::memcpy(error, other.error, sizeof error);
    }
    EncodedPng& operator=(EncodedPng&& other) noexcept {
        std::swap(bytes, other.bytes);
        size = other.size;
        room = other.room;
        outOfMemory = other.outOfMemory;
        std::memcpy(error, other.error, sizeof error);
        return *this;
    }
    ~EncodedPng() { std::free(bytes); }
};
// A page's pixels, copied out of cairo's image.
struct PagePixels {
    std::shared_ptr<const unsigned char> data;  // a copy from malloc, or cairo's own image
    int width, height, stride;
};
// The pages being compressed, oldest first.
struct PendingPng {
    uint32_t page;  // from 1
    PagePixels pixels;
    bool threaded;  // compressed on a thread of its own
    std::future<EncodedPng> encoded;
};

// libpng's errors return to the setjmp of WritePngImage with the message kept.
[[noreturn]] void PngError(png_structp png, png_const_charp message) {
    auto* out = static_cast<EncodedPng*>(png_get_error_ptr(png));
    std::snprintf(out->error, sizeof out->error, "%s", message);
    png_longjmp(png, 1);
    __builtin_unreachable();  // png_longjmp does not return; its pointer cannot say so
}
void PngWarning(png_structp, png_const_charp) {}

void AppendPngBytes(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<EncodedPng*>(png_get_io_ptr(png));
    if (out->room - out->size < length) {
        const size_t room = std::max(out->size + length, 2 * out->room);
        auto* grown = static_cast<unsigned char*>(std::realloc(out->bytes, room));
        if (grown == nullptr) {
            out->outOfMemory = true;
            PngError(png, "out of memory");
        }
        out->bytes = grown;
        out->room = room;
    }
    std::memcpy(out->bytes + out->size, data, length);
    out->size += length;
}

// libpng's memory, with a failure noted.
png_voidp PngAllocate(png_structp png, png_alloc_size_t size) {
    void* block = std::malloc(size);
    if (block == nullptr) static_cast<EncodedPng*>(png_get_mem_ptr(png))->outOfMemory = true;
    return block;
}
void PngRelease(png_structp, png_voidp block) { std::free(block); }

// The rows of cairo's image (32-bit words 0x00RRGGBB) through libpng; false when
// libpng gave up. Nothing here needs a destructor, as libpng's errors jump out.
bool WritePngImage(png_structp png, png_infop info, const unsigned char* pixels, png_uint_32 width,
                   png_uint_32 height, int stride, png_uint_32 pixelsPerMetre) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PngRowFilter);
    png_set_compression_level(png, PngCompressionLevel);
    png_set_pHYs(png, info, pixelsPerMetre, pixelsPerMetre, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    // In memory a word is B G R x on a little-endian machine, x R G B on a big-endian one.
    if constexpr (std::endian::native == std::endian::little) {
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    } else {
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
    }
    for (png_uint_32 row = 0; row < height; ++row) png_write_row(png, pixels + static_cast<size_t>(row) * stride);
    png_write_end(png, nullptr);
    return true;
}

// One page image compressed into a PNG file's bytes (on a thread of its own, or on
// the drawing thread where the system gives no thread).
EncodedPng EncodePng(const PagePixels& page, int pixelsPerPoint) {
    EncodedPng out;
    png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &out, PngError, PngWarning, &out, PngAllocate,
                                                PngRelease);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        out.outOfMemory = true;
        return out;
    }
    png_set_write_fn(png, &out, AppendPngBytes, nullptr);
    const auto perMetre = static_cast<png_uint_32>(pixelsPerPoint * PointsPerInch / 0.0254 + 0.5);
    if (!WritePngImage(png, info, page.data.get(), static_cast<png_uint_32>(page.width),
                       static_cast<png_uint_32>(page.height), page.stride, perMetre))
        out.size = 0;
    png_destroy_write_struct(&png, &info);
    return out;
}

std::deque<PendingPng> PendingPngs;

// The oldest page compressed is written into its own file, under a temporary name
// until complete; a failure of libpng is a run-time error that names it.
void WriteOldestPng() {
    PendingPng pending = std::move(PendingPngs.front());
    PendingPngs.pop_front();
    EncodedPng png = pending.encoded.get();
    if (png.outOfMemory && pending.threaded) {
        // The thread found no room: the pages after it are done first, then this one
        // is compressed again here.
        for (PendingPng& later : PendingPngs) later.encoded.wait();
        png = EncodePng(pending.pixels, PngPixelsPerPoint);
    }
    const std::string name = PagePartName(PrintPng, Run.target, pending.page);
    if (png.outOfMemory) OutOfMemory();
    if (png.error[0] != '\0') {
        DiscardOutput();
        PagesFailed({ErrWrite, "cannot draw " + name + ": libpng: " + png.error});
    }
    Check(OpenOutput(name));
    OutputBytes(png.bytes, png.size);
    Check(CommitOutput());
}

}  // namespace

// The page's image handed over to be compressed; the oldest ones written while more
// are pending than there are cores. Where the system has no room for another copy
// of a page, the pages before it are written first; where it still has none, or
// gives no thread, the page is compressed here and written at once.
void QueuePngPage() {
    cairo_surface_flush(Run.surface);
    PagePixels page{nullptr, cairo_image_surface_get_width(Run.surface), cairo_image_surface_get_height(Run.surface),
                    cairo_image_surface_get_stride(Run.surface)};
    const unsigned char* image = cairo_image_surface_get_data(Run.surface);
    const size_t bytes = static_cast<size_t>(page.stride) * static_cast<size_t>(page.height);
    auto* copy = static_cast<unsigned char*>(std::malloc(bytes));
    while (copy == nullptr && !PendingPngs.empty()) {
        WriteOldestPng();
        copy = static_cast<unsigned char*>(std::malloc(bytes));
    }
    bool threaded = copy != nullptr;
    if (threaded) {
        std::memcpy(copy, image, bytes);
        page.data = std::shared_ptr<const unsigned char>(copy, std::free);
    } else {
        page.data = std::shared_ptr<const unsigned char>(std::shared_ptr<void>(), image);  // not owned
    }
    const auto encode = [page, pixelsPerPoint = PngPixelsPerPoint] { return EncodePng(page, pixelsPerPoint); };
    std::future<EncodedPng> encoded;
    if (threaded) {
        try {
            encoded = std::async(std::launch::async, encode);
        } catch (const std::system_error&) {
            threaded = false;
        }
    }
    if (!threaded) encoded = std::async(std::launch::deferred, encode);
    PendingPngs.push_back({Run.page + 1, page, threaded, std::move(encoded)});
    const size_t encoders = threaded ? std::max(1u, std::thread::hardware_concurrency()) : 0;
    while (PendingPngs.size() > encoders) WriteOldestPng();
}

void WritePendingPngs() {
    while (!PendingPngs.empty()) WriteOldestPng();
}

}  // namespace pages
