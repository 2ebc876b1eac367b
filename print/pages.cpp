// PDF, SVG and PNG pages. The print driver places the solutions; this output kind
// draws each one where the driver puts it: a band is a strip of the page bandLines
// cells high, and a page break ends the page (PDF), moves down one page height (SVG)
// or hands the page's image on to be written as a file (PNG).
#include "print/pages.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <png.h>
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "model/board.h"
#include "model/params.h"
#include "print/driver.h"
#include "print/print.h"
#include "screen/cp437.h"
#include "shell/shell.h"
#include "solver/fastsearch.h"
#include "solver/store.h"

int PngPixelsPerPoint = 2;

// Lightness rises along the table; the hues swing between warm and cool.
const PieceColour PieceColours[PieceCount] = {
    {160, 38, 32},    // P  L* 36   red
    {0, 102, 146},    // F  L* 41   blue
    {154, 93, 1},     // U  L* 45   brown
    {0, 132, 131},    // Y  L* 50   teal
    {147, 131, 0},    // I  L* 54   olive
    {108, 135, 241},  // L  L* 59   cornflower
    {229, 127, 66},   // Z  L* 64   orange
    {6, 182, 214},    // W  L* 68   sky
    {217, 173, 63},   // X  L* 73   ochre
    {3, 217, 161},    // T  L* 77   mint
    {254, 187, 188},  // V  L* 82   pink
    {200, 217, 254},  // N  L* 87   pale blue
};

namespace {

// cairo and libpng are opened when the first PDF or PNG page is drawn, not when the
// program starts: loading them, and the X libraries cairo brings along, took 1.3 to 2
// ms of every start, more than a small search. Each call below goes through a
// pointer of the same name, which the code of this file finds before the library's
// declaration.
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
#define QUADR_POINTER(name) decltype(&::name) name = nullptr;
QUADR_DRAWING_CALLS(QUADR_POINTER)
#undef QUADR_POINTER

// Whether the drawing libraries could be loaded: empty when done, else why not, and
// whether it was for want of memory.
struct DrawingLibraries {
    std::string failure;
    bool noMemory;
};

#ifdef QUADR_LINK_DRAWING
// Linked as ordinary shared libraries: every call is the library's own.
const DrawingLibraries& LoadDrawingLibraries() {
    static const DrawingLibraries loaded = [] {
#define QUADR_LOAD(name) name = &::name;
        QUADR_DRAWING_CALLS(QUADR_LOAD)
#undef QUADR_LOAD
        return DrawingLibraries{};
    }();
    return loaded;
}
#else
// The libraries' file names: the sonames the program was built against.
constexpr const char* CairoLibrary = "libcairo.so.2";
constexpr const char* PngLibrary = "libpng16.so.16";
// Address space that loading the libraries and those they bring takes, at least.
constexpr size_t LibrariesSpace = size_t{16} << 20;

// Opens both libraries and finds every call.
const DrawingLibraries& LoadDrawingLibraries() {
    static const DrawingLibraries loaded = [] {
        // The loader's message does not say why a mapping failed: where the system has
        // no room even for a mapping of the libraries' size, it was for want of memory
        // (under an address space limit), else for another reason (a folder that
        // forbids running code, a broken file).
        const auto failed = [] {
            void* probe = mmap(nullptr, LibrariesSpace, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            const bool noMemory = probe == MAP_FAILED;
            if (!noMemory) munmap(probe, LibrariesSpace);
            return DrawingLibraries{dlerror(), noMemory};
        };
        void* cairo = dlopen(CairoLibrary, RTLD_NOW | RTLD_LOCAL);
        if (cairo == nullptr) return failed();
        void* png = dlopen(PngLibrary, RTLD_NOW | RTLD_LOCAL);
        if (png == nullptr) return failed();
        std::string missing;
#define QUADR_LOAD(name)                                                    \
    {                                                                       \
        void* f = dlsym(cairo, #name);                                      \
        if (f == nullptr) f = dlsym(png, #name);                            \
        if (f != nullptr) name = reinterpret_cast<decltype(name)>(f);       \
        else missing = #name;                                               \
    }
        QUADR_DRAWING_CALLS(QUADR_LOAD)
#undef QUADR_LOAD
        if (missing.empty()) return DrawingLibraries{};
        return DrawingLibraries{"no " + missing + " in " + CairoLibrary + " or " + PngLibrary, false};
    }();
    return loaded;
}
#endif

// Ends the program for memory that has run out, the way an allocation does.
[[noreturn]] void OutOfMemory() {
    std::get_new_handler()();
    std::abort();  // the program's new handler never returns
}

constexpr int PointsPerInch = 72;
constexpr int TenthsPerInch = 10;
// The smaller of the two common sheets in each direction: A4's width, Letter's length.
constexpr double A4Width = 595.276;
constexpr double LetterLength = 792;
constexpr double PageMargin = 18;  // 1/4 inch
// Text: a monospaced font that fontconfig finds, its size and the baselines.
constexpr const char* FontFamily = "DejaVu Sans Mono";
constexpr int HeaderFontSize = 13;
constexpr int HeaderBaseline = 14;  // from the band's top, inside its two lines
constexpr int TitleFontSize = 11;
constexpr int TitleBaseline = 13;
// PNG: the row filter and the compression level.
constexpr int PngRowFilter = PNG_FILTER_UP;
constexpr int PngCompressionLevel = 6;
// Lines: piece boundaries and the shape's outline.
constexpr double BoundaryWidth = 1;

// The page run in progress. PDF and PNG are drawn with cairo; SVG is written as
// text, since cairo's SVG keeps only the last page and no groups of one's own.
struct PageRunRecord {
    uint8_t kind;
    std::string target;        // the file (PDF, SVG) or the prefix of the page files
    PageFrameRecord frame;
    cairo_surface_t* surface;  // PDF: the document; PNG: the page's image
    cairo_t* cr;
    uint32_t page;             // pages done
    int bandTop;               // band lines of the page already used by bands
    bool pageUsed;             // something drawn on the page since it began
    std::string title;         // the first line of page 1, in UTF-8
};
PageRunRecord Run;

bool Svg() { return Run.kind == PrintSvg; }

// The file being drawn into, for a message.
std::string CurrentFileName() { return Run.kind == PrintPng ? PngPageName(Run.target, Run.page + 1) : Run.target; }

// A failure of the drawing library: the unfinished file dropped, a run-time error
// that names the library's reason.
[[noreturn]] void DrawingFailed(cairo_status_t status) {
    const std::string name = CurrentFileName();
    DiscardOutput();
    RunError(status == CAIRO_STATUS_NO_MEMORY ? ErrNoMemory : ErrWrite,
             "cannot draw " + name + ": cairo: " + cairo_status_to_string(status));
}

// Stops with DrawingFailed when the context or its surface has failed.
void CheckDrawing() {
    if (Svg()) return;
    cairo_status_t status = Run.cr != nullptr ? cairo_status(Run.cr) : CAIRO_STATUS_SUCCESS;
    if (status == CAIRO_STATUS_SUCCESS && Run.surface != nullptr) status = cairo_surface_status(Run.surface);
    if (status != CAIRO_STATUS_SUCCESS) DrawingFailed(status);
}

// cairo's output goes into the print driver's output file; a write that fails ends
// the program there with the run-time error of the other outputs.
cairo_status_t WriteToOutput(void*, const unsigned char* data, unsigned int length) {
    OutputBytes(data, length);
    return CAIRO_STATUS_SUCCESS;
}

// A screen text (code page 437 as the program's font shows it) in UTF-8; trailing
// spaces dropped.
std::string TextUtf8(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::string out;
    for (unsigned char b : text) {
        char buf[4];
        out.append(buf, static_cast<size_t>(EncodeUtf8(ProgramFontToUnicode[b], buf)));
    }
    return out;
}

// The text with the characters that XML reserves escaped.
std::string XmlText(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

// A number of points as SVG writes it: whole points mostly, else three decimals.
std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

std::string Hex(const PieceColour& c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.red, c.green, c.blue);
    return buf;
}

void SetColour(const PieceColour& c) { cairo_set_source_rgb(Run.cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0); }

// Text in UTF-8 with its baseline's left end at (x, y).
void DrawText(double x, double y, int size, const std::string& text) {
    if (Svg()) {
        OutputBytes("<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" font-size=\"" + std::to_string(size) + "\">" +
                    XmlText(text) + "</text>\n");
        return;
    }
    cairo_select_font_face(Run.cr, FontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(Run.cr, size);
    cairo_set_source_rgb(Run.cr, 0, 0, 0);
    cairo_move_to(Run.cr, x, y);
    cairo_show_text(Run.cr, text.c_str());
}

// The code of a cell of the shape's box for drawing: its letter or the point of an
// uncovered square, 0 outside the shape.
uint8_t CellCode(int k, int c) {
    const uint8_t code = Board[BoxPosition(k, c)];
    return IsSquare(code) ? code : Outside;
}

// The page's top-left corner in the drawing: SVG stacks its pages.
double PageTop() { return Svg() ? Run.page * Run.frame.height : 0; }

// ---- Pieces as they lie ---------------------------------------------------------------

// A piece as it lies, drawn from its mask.
// bit 5 * row + column.
constexpr int StampSize = 5;
using StampMask = uint32_t;
bool InStamp(StampMask mask, int row, int col) {
    return row >= 0 && col >= 0 && row < StampSize && col < StampSize && (mask >> (row * StampSize + col) & 1) != 0;
}

// The drawing of a set of squares in cells from a corner: the squares, and a line
// along every side between a square of the set and one outside it (with grid, along
// every side of a square of the set), one line per run of sides. Pieces side by side
// draw their common sides on the same line.
struct StampShape {
    std::vector<std::array<int, 2>> squares;  // column, row
    std::vector<std::array<int, 4>> lines;    // from column, row to column, row
};
template <typename In>
StampShape ShapeOf(int rows, int cols, In in, bool grid) {
    StampShape shape;
    auto side = [&](int r0, int c0, int r1, int c1) {
        const bool a = in(r0, c0), b = in(r1, c1);
        return grid ? a || b : a != b;
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (in(r, c)) shape.squares.push_back({c, r});
    // The sides above row r, then the sides left of column c.
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int start = c;
            while (c < cols && side(r - 1, c, r, c)) ++c;
            if (c > start) shape.lines.push_back({start, r, c, r});
        }
    for (int c = 0; c <= cols; ++c)
        for (int r = 0; r < rows; ++r) {
            const int start = r;
            while (r < rows && side(r, c - 1, r, c)) ++r;
            if (r > start) shape.lines.push_back({c, start, c, r});
        }
    return shape;
}

// A piece as it lies, drawn from its mask.
StampShape PieceShape(StampMask mask) {
    return ShapeOf(StampSize, StampSize, [mask](int r, int c) { return InStamp(mask, r, c); }, false);
}
// The shape's squares, each outlined: what shows of an uncovered square.
StampShape BoardShape() {
    return ShapeOf(BoxRows(), BoxCols(), [](int k, int c) {
        return k >= 0 && c >= 0 && k < BoxRows() && c < BoxCols() && IsSquare(Board[BoxPosition(k, c)]);
    }, true);
}

// The shape filled in the colour and outlined, the grid's corner at (left, top).
void DrawStamp(const StampShape& shape, const PieceColour& colour, double left, double top) {
    cairo_t* cr = Run.cr;
    for (const auto& [c, r] : shape.squares)
        cairo_rectangle(cr, left + c * PointsPerCell, top + r * PointsPerCell, PointsPerCell, PointsPerCell);
    SetColour(colour);
    cairo_fill(cr);
    for (const auto& [c0, r0, c1, r1] : shape.lines) {
        cairo_move_to(cr, left + c0 * PointsPerCell, top + r0 * PointsPerCell);
        cairo_line_to(cr, left + c1 * PointsPerCell, top + r1 * PointsPerCell);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_stroke(cr);
}

// The shape as an SVG group of the name: a filled path and an outline path.
std::string SvgStamp(const StampShape& shape, const PieceColour& colour, const std::string& id) {
    std::string fill, lines;
    for (const auto& [c, r] : shape.squares)
        fill.append("M").append(std::to_string(c * PointsPerCell)).append(" ").append(std::to_string(r * PointsPerCell)).append("h9v9h-9z");
    for (const auto& [c0, r0, c1, r1] : shape.lines)
        lines.append("M")
            .append(std::to_string(c0 * PointsPerCell))
            .append(" ")
            .append(std::to_string(r0 * PointsPerCell))
            .append(r0 == r1 ? "h" : "v")
            .append(std::to_string(r0 == r1 ? (c1 - c0) * PointsPerCell : (r1 - r0) * PointsPerCell));
    return "<defs><g id=\"" + id + "\"><path fill=\"" + Hex(colour) + "\" d=\"" + fill + "\"/><path class=\"b\" d=\"" +
           lines + "\"/></g></defs>\n";
}

// PDF and SVG draw each piece as it lies once and place that drawing wherever it
// recurs (a PDF form, an SVG <use>), which keeps large files small; in PDF its grid
// corner lies StampMargin points inside the drawing, so that no line is cut. PNG
// pages draw every piece anew.
constexpr double StampMargin = 2;
struct StampRecord {
    uint32_t key;              // the mask and the piece (PieceCount for the shape's squares)
    cairo_pattern_t* pattern;  // PDF
};
std::vector<StampRecord> Stamps;

void ReleaseStamps() {
    for (const StampRecord& s : Stamps)
        if (s.pattern != nullptr) cairo_pattern_destroy(s.pattern);
    Stamps.clear();
}

// The piece p lying as the mask says, or with p = PieceCount the shape's squares
// white and outlined, with the grid's corner at (left, top).
void PlaceStamp(int p, StampMask mask, double left, double top) {
    const PieceColour& colour = p < PieceCount ? PieceColours[p] : EmptyColour;
    auto shape = [&] { return p < PieceCount ? PieceShape(mask) : BoardShape(); };
    if (Run.kind == PrintPng) {
        DrawStamp(shape(), colour, left, top);
        return;
    }
    const uint32_t key = mask | static_cast<uint32_t>(p) << (StampSize * StampSize);
    auto found = std::find_if(Stamps.begin(), Stamps.end(), [&](const StampRecord& s) { return s.key == key; });
    const std::string id = std::string("s").append(std::to_string(found - Stamps.begin()));
    if (found == Stamps.end()) {
        cairo_pattern_t* pattern = nullptr;
        if (Svg()) {
            OutputBytes(SvgStamp(shape(), colour, id));
        } else {
            cairo_save(Run.cr);
            cairo_identity_matrix(Run.cr);
            cairo_push_group(Run.cr);
            DrawStamp(shape(), colour, StampMargin, StampMargin);
            pattern = cairo_pop_group(Run.cr);
            cairo_restore(Run.cr);
        }
        Stamps.push_back({key, pattern});
        found = Stamps.end() - 1;
    }
    if (Svg()) {
        OutputBytes("<use xlink:href=\"#" + id + "\" x=\"" + Num(left) + "\" y=\"" + Num(top) + "\"/>\n");
        return;
    }
    cairo_save(Run.cr);
    cairo_translate(Run.cr, left - StampMargin, top - StampMargin);
    cairo_set_source(Run.cr, found->pattern);
    cairo_paint(Run.cr);
    cairo_restore(Run.cr);
}

// The shape's squares white and outlined, then every piece of the solution on the
// board in its colour, outlined, with the box's top-left corner at (left, top): an
// uncovered square stays white.
void DrawBoard(double left, double top) {
    const int rows = BoxRows(), cols = BoxCols();
    int firstRow[PieceCount], firstCol[PieceCount];
    std::fill(std::begin(firstRow), std::end(firstRow), -1);
    std::fill(std::begin(firstCol), std::end(firstCol), cols);
    StampMask masks[PieceCount] = {};
    auto pieceOf = [](uint8_t code) -> int {
        const char* letter = code == Outside || code == Free ? nullptr : std::strchr(PieceLetters, code);
        return letter == nullptr ? -1 : static_cast<int>(letter - PieceLetters);
    };
    // A piece's grid corner: its first row and the leftmost column it reaches.
    for (int k = 0; k < rows; ++k)
        for (int c = 0; c < cols; ++c) {
            const int p = pieceOf(CellCode(k, c));
            if (p < 0) continue;
            if (firstRow[p] < 0) firstRow[p] = k;
            firstCol[p] = std::min(firstCol[p], c);
        }
    for (int k = 0; k < rows; ++k)
        for (int c = 0; c < cols; ++c) {
            const uint8_t code = CellCode(k, c);
            const int p = pieceOf(code);
            if (p < 0) continue;
            const int r = k - firstRow[p], d = c - firstCol[p];
            if (r < StampSize && d < StampSize) masks[p] |= StampMask{1} << (r * StampSize + d);
        }
    PlaceStamp(PieceCount, 0, left, top);
    for (int p = 0; p < PieceCount; ++p)
        if (masks[p] != 0)
            PlaceStamp(p, masks[p], left + firstCol[p] * PointsPerCell, top + firstRow[p] * PointsPerCell);
}

// ---- Pages -------------------------------------------------------------------------------

// The page size in cells and band lines, less the title lines; no band buffer.
void PagesSetUp() {
    PrintJob.pageCells = static_cast<uint16_t>(PrintSettings.pageWidth * CellsPerInch / TenthsPerInch);
    const int lines = PrintSettings.pageLength * CellsPerInch / TenthsPerInch - TitleLines;
    PrintJob.pageLines = static_cast<uint16_t>(std::max(lines, 0));
    PrintJob.bufferBytes = 0;
}

// Bands are drawn straight onto the page.
void PagesClear() {}

// A page begins: nothing drawn on it yet.
void BeginPage() {
    Run.bandTop = 0;
    Run.pageUsed = false;
}

// The first drawing on a page: the page painted white (PDF pages are white already),
// and on page 1 the title.
void StartDrawingPage() {
    if (Svg()) {
        OutputBytes("<rect y=\"" + Num(PageTop()) + "\" width=\"" + Num(Run.frame.width) + "\" height=\"" +
                    Num(Run.frame.height) + "\" fill=\"#fff\"/>\n");
    } else if (Run.kind == PrintPng) {
        SetColour(EmptyColour);
        cairo_paint(Run.cr);
    }
    if (Run.page == 0) DrawText(Run.frame.left, Run.frame.top + TitleBaseline, TitleFontSize, Run.title);
    Run.pageUsed = true;
}

// The header and the board at cell column x of the band; in SVG a group of its own.
void PagesDraw(int x, std::string_view header) {
    if (!Run.pageUsed) StartDrawingPage();
    if (Svg()) OutputBytes("<g id=\"solution-" + std::to_string(PrintJob.solutionNumber) + "\">\n");
    const double left = Run.frame.left + x * PointsPerCell;
    const double top = PageTop() + Run.frame.top + (TitleLines + Run.bandTop) * PointsPerCell;
    DrawText(left, top + HeaderBaseline, HeaderFontSize, std::string(header));
    DrawBoard(left, top + HeaderLines * PointsPerCell);
    if (Svg()) OutputBytes("</g>\n");
}

// The next band goes below this one.
void PagesWriteBand() { Run.bandTop += PrintJob.bandLines; }

// ---- PNG files ---------------------------------------------------------------------------
//
// libpng writes the page images rather than cairo, which tries every row filter on
// every row and takes three times as long on these mostly white pages. The images are
// compressed on other threads, as many at a time as there are cores, while the next
// pages are drawn; the files are written in page order on the drawing thread.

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

// A page's pixels, copied out of cairo's image.
struct PagePixels {
    std::shared_ptr<const unsigned char> data;  // a copy from malloc, or cairo's own image
    int width, height, stride;
};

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

// The pages being compressed, oldest first.
struct PendingPng {
    uint32_t page;  // from 1
    PagePixels pixels;
    bool threaded;  // compressed on a thread of its own
    std::future<EncodedPng> encoded;
};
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
    const std::string name = PngPageName(Run.target, pending.page);
    if (png.outOfMemory) OutOfMemory();
    if (png.error[0] != '\0') {
        DiscardOutput();
        RunError(ErrWrite, "cannot draw " + name + ": libpng: " + png.error);
    }
    OpenOutput(name);
    OutputBytes(png.bytes, png.size);
    CommitOutput();
}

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

// The page is done: the PDF page ends, the PNG page is written, SVG goes on one page
// further down.
void EndPage() {
    CheckDrawing();
    if (Run.kind == PrintPdf) cairo_show_page(Run.cr);
    if (Run.kind == PrintPng) QueuePngPage();
    ++Run.page;
    CheckDrawing();
}

void PagesBreak() {
    EndPage();
    BeginPage();
}

const BandFormat PagesFormat = {"", PagesSetUp, PagesClear, PagesDraw, PagesWriteBand, PagesBreak};

// The pages the stored solutions need, by the driver's arithmetic.
uint32_t PagesNeeded(uint32_t solutions) {
    const uint32_t perBand = static_cast<uint32_t>(SolutionsPerBand());
    const uint32_t perPage = static_cast<uint32_t>(BandsPerPage());
    const uint32_t bands = (solutions + perBand - 1) / perBand;
    return (bands + perPage - 1) / perPage;
}

// The PDF or SVG document's output: the target file, or standard output for "-".
void OpenPagesOutput() {
    if (Run.target == PagesToStandardOutput) OpenOutputStream(STDOUT_FILENO);
    else OpenOutput(Run.target);
}

// The document begun: the PDF surface on the output file, the SVG's opening on the
// output file, or the PNG page image.
void BeginDocument(uint32_t pages) {
    const PageFrameRecord& f = Run.frame;
    if (Svg()) {
        OpenPagesOutput();
        const std::string w = Num(f.width), h = Num(f.height * pages);
        OutputBytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                    "version=\"1.1\" xml:space=\"preserve\" width=\"" + w + "pt\" height=\"" + h +
                    "pt\" viewBox=\"0 0 " + w + " " + h + "\">\n<title>" + XmlText(Run.title) +
                    "</title>\n<style>text{font-family:'" + FontFamily +
                    "',monospace}.b{fill:none;stroke:#000;stroke-width:" + Num(BoundaryWidth) +
                    ";stroke-linecap:square}</style>\n");
        return;
    }
    // The libraries, the page images and the threads that compress them need room:
    // the search's idle threads, kept for the next search, end first and give theirs
    // back (under a memory limit they hold much of it).
    StopSearchWorkers();
    const DrawingLibraries& libraries = LoadDrawingLibraries();
    if (libraries.noMemory) OutOfMemory();
    if (!libraries.failure.empty()) RunError(ErrWrite, "cannot draw " + CurrentFileName() + ": " + libraries.failure);
    if (Run.kind == PrintPdf) {
        OpenPagesOutput();
        Run.surface = cairo_pdf_surface_create_for_stream(WriteToOutput, nullptr, f.width, f.height);
    } else {
        Run.surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(f.width * PngPixelsPerPoint),
                                                 static_cast<int>(f.height * PngPixelsPerPoint));
    }
    Run.cr = cairo_create(Run.surface);
    CheckDrawing();
    if (Run.kind == PrintPdf) {
        cairo_pdf_surface_set_metadata(Run.surface, CAIRO_PDF_METADATA_TITLE, Run.title.c_str());
        cairo_pdf_surface_set_metadata(Run.surface, CAIRO_PDF_METADATA_CREATOR, "quadr");
    } else {
        cairo_scale(Run.cr, PngPixelsPerPoint, PngPixelsPerPoint);
    }
    cairo_set_line_width(Run.cr, BoundaryWidth);
    cairo_set_line_cap(Run.cr, CAIRO_LINE_CAP_SQUARE);
}

// The document complete: the SVG closed or the PDF finished, and the file put in place.
void EndDocument() {
    ReleaseStamps();
    if (Svg()) {
        OutputBytes("</svg>\n");
        CommitOutput();
        return;
    }
    while (!PendingPngs.empty()) WriteOldestPng();
    cairo_destroy(Run.cr);
    Run.cr = nullptr;
    if (Run.kind == PrintPdf) {
        cairo_surface_finish(Run.surface);
        CheckDrawing();
        CommitOutput();
    }
    cairo_surface_destroy(Run.surface);
    Run.surface = nullptr;
}

}  // namespace

PageFrameRecord PageFrame(const PrintSettingsRecord& settings) {
    const double areaWidth = settings.pageWidth * PointsPerInch / double{TenthsPerInch};
    const double areaLength = settings.pageLength * PointsPerInch / double{TenthsPerInch};
    PageFrameRecord f;
    f.width = std::max(A4Width, areaWidth + 2 * PageMargin);
    f.height = std::max(LetterLength, areaLength + 2 * PageMargin);
    f.left = static_cast<int>((f.width - areaWidth) / 2);
    f.top = static_cast<int>((f.height - areaLength) / 2);
    return f;
}

std::string PageFileName(uint8_t kind, const std::string& base) {
    switch (kind) {
        case PrintPdf: return base + ".pdf";
        case PrintSvg: return base + ".svg";
        default: return base;
    }
}

std::string PngPageName(const std::string& prefix, uint32_t page) {
    return prefix + "-" + std::to_string(page) + ".png";
}

uint32_t PrintPages(uint8_t kind, const std::string& target, const std::string& problemName) {
    PrintJob.solutionNumber = 0;
    uint32_t solutions = 0;
    for (const SolutionNode* node = SolutionList.head; node != nullptr; node = node->next) ++solutions;
    if (solutions == 0) return 0;
    Run = PageRunRecord{kind, target, PageFrame(PrintSettings), nullptr, nullptr, 0, 0, false, {}};
    Run.title = TextUtf8(problemName);
    if (!TextUtf8(Comment).empty()) Run.title += "   " + TextUtf8(Comment);
    Run.title += "   " + std::to_string(solutions) + (solutions == 1 ? " solution" : " solutions");
    StartBands(PagesFormat);
    BeginDocument(PagesNeeded(solutions));
    BeginPage();
    BandEverySolution();
    FlushBand();
    if (Run.pageUsed) EndPage();
    EndDocument();
    return Run.page;
}
