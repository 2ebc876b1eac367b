// PDF, SVG and PNG pages laid out as a puzzle book's: the page layout, the drawing of
// boards, pieces and text with cairo (PDF, PNG) or as SVG text, and the files.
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
#include <cmath>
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

#include "files/fileio.h"
#include "model/board.h"
#include "model/params.h"
#include "print/driver.h"
#include "print/print.h"
#include "screen/cp437.h"
#include "screen/platform.h"
#include "shell/shell.h"
#include "solver/fastsearch.h"
#include "solver/store.h"
#include "solver/symmetry.h"
#include "solver/view.h"

int PngPixelsPerPoint = 2;

// Lightness rises along the table in steps of 4 or more; the hues are those that
// tools/palette.py found to keep every two pieces furthest apart for normal vision,
// deuteranopia and protanopia at once.
const PieceColour PieceColours[PieceCount] = {
    {161, 22, 27},    // P  L* 34   red
    {108, 62, 211},   // F  L* 40   violet
    {182, 59, 109},   // U  L* 44   raspberry
    {7, 132, 134},    // Y  L* 50   teal
    {194, 109, 31},   // I  L* 55   orange
    {186, 102, 251},  // L  L* 59   lilac
    {210, 134, 131},  // Z  L* 64   salmon
    {184, 154, 209},  // W  L* 68   lavender
    {246, 161, 9},    // X  L* 73   amber
    {108, 210, 186},  // T  L* 78   mint
    {173, 220, 144},  // V  L* 83   light green
    {217, 216, 248},  // N  L* 87   pale lavender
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

// Text: a proportional font that fontconfig finds (another sans-serif font where it is
// missing), its light weight for the solutions' numbers.
constexpr const char* FontFamily = "DejaVu Sans";
constexpr const char* LightFontFamily = "DejaVu Sans Light";
constexpr const char* SvgFontFamily = "'DejaVu Sans',sans-serif";
constexpr int SvgLightWeight = 200;
constexpr double GreyText = 0.4;  // the grey of secondary text, 0 black to 1 white
// The running header: its text size and baseline, a thin rule below it, and where the
// page's content begins, all from the area's top.
constexpr double HeaderSize = 10;
constexpr double HeaderBaseline = 10;
constexpr double HeaderRule = 15;
constexpr double RuleWidth = 0.5;
constexpr double ContentTop = 27;
// The footer "page N of M": its size and baseline above the area's bottom, and the
// space it keeps free.
constexpr double FooterSize = 8;
constexpr double FooterBaseline = 2;
constexpr double FooterSpace = 18;
// A solution's slot: its number on a line above the board (size, baseline, height),
// the board, and the gap below it, which also holds the note of the pieces left out
// (its size and baseline below the board, and the room it adds to the gap); the gap
// between columns.
constexpr double CaptionSize = 8;
constexpr double CaptionBaseline = 8;
constexpr double CaptionHeight = 11;
constexpr double NoteSize = 6.5;
constexpr double NoteBaseline = 7.5;
constexpr double NoteRoom = 3;
constexpr double RowGap = 14;
constexpr double ColumnGap = 18;
// Upper bounds of the advance widths of DejaVu Sans, in ems, by which a caption's width
// is reserved before any text is set: a digit, the capital letters A to Z, any other
// character, a space, and the word "without" with the space after it.
constexpr double DigitEm = 0.64;
constexpr double CapitalEm[26] = {0.69, 0.69, 0.70, 0.78, 0.64, 0.58, 0.78, 0.76, 0.30, 0.30, 0.66, 0.56, 0.87,
                                  0.75, 0.79, 0.61, 0.79, 0.70, 0.64, 0.62, 0.74, 0.69, 1.00, 0.69, 0.62, 0.69};
constexpr double OtherEm = 1.0;
constexpr double SpaceEm = 0.32;
constexpr double WithoutEm = 4.1;
// An average advance width, by which an overlong header is shortened.
constexpr double AverageEm = 0.6;
// Page 1's problem block: the shape drawn with cells of ProblemCell points, its lines
// of text, the allowed pieces drawn with cells of LegendCell points each above its
// name, and the gap before the grid.
constexpr double ProblemCell = 6;
constexpr double ProblemGap = 18;
constexpr double ProblemTextSize = 9;
constexpr double ProblemLineHeight = 13;
constexpr int ProblemLines = 5;
constexpr double LegendCell = 5;
constexpr double LegendGap = 9;
constexpr double LegendNameSize = 7;
constexpr double LegendNameHeight = 10;
constexpr double BlockGap = 16;
// Letters inside the pieces: size, and the lightness below which a fill takes white
// letters rather than black.
constexpr double LetterSize = 6.5;
constexpr double DarkFill = 0.18;  // relative luminance
// PNG: the row filter and the compression level.
constexpr int PngRowFilter = PNG_FILTER_UP;
constexpr int PngCompressionLevel = 6;
// Lines: piece boundaries and the shape's outline.
constexpr double BoundaryWidth = 1;

// A piece as the pages show it: its name, its colour and its squares (column, row) in
// the orientation its drawing on page 1 uses.
struct PagePiece {
    std::string name;
    PieceColour colour;
    std::vector<std::array<int, 2>> cells;
};

// The squares of orientation run i of the table, from the anchor, shifted so that the
// smallest column and row are 0.
std::vector<std::array<int, 2>> RunCells(int i) {
    // A position far enough from the board's edges that no offset wraps a row.
    constexpr int Anchor = 5 * BoardCols + BoardCols / 2;
    std::vector<std::array<int, 2>> cells;
    int pos = Anchor;
    cells.push_back({pos % BoardCols, pos / BoardCols});
    for (int k = i; OrientationTable[k] != End; ++k) {
        pos += OrientationTable[k];
        cells.push_back({pos % BoardCols, pos / BoardCols});
    }
    int minC = cells[0][0], minR = cells[0][1];
    for (const auto& [c, r] : cells) minC = std::min(minC, c), minR = std::min(minR, r);
    for (auto& [c, r] : cells) c -= minC, r -= minR;
    return cells;
}

// The allowed pieces in table order, each in its flattest orientation (the first of
// the fewest rows).
std::vector<PagePiece> AllowedPieces() {
    std::vector<PagePiece> pieces;
    for (int p = 0; p < PieceCount; ++p) {
        if (ProhibitedLetters.find(PieceLetters[p]) != std::string::npos) continue;
        std::vector<std::array<int, 2>> best;
        int bestRows = 0;
        for (int i = PieceOrientationStart[p]; OrientationTable[i] != 0; i += RunLength) {
            auto cells = RunCells(i);
            int rows = 0;
            for (const auto& cell : cells) rows = std::max(rows, cell[1] + 1);
            if (best.empty() || rows < bestRows) best = cells, bestRows = rows;
        }
        pieces.push_back({std::string(1, PieceLetters[p]), PieceColours[p], best});
    }
    return pieces;
}

int CellsAcross(const std::vector<std::array<int, 2>>& cells) {
    int n = 0;
    for (const auto& cell : cells) n = std::max(n, cell[0] + 1);
    return n;
}
int CellsDown(const std::vector<std::array<int, 2>>& cells) {
    int n = 0;
    for (const auto& cell : cells) n = std::max(n, cell[1] + 1);
    return n;
}

// The pieces a caption names as left out: the allowed ones a solution does not place,
// when it places fewer than are allowed but no more are left out than placed (a board
// of few pieces shows which ones it has at a glance).
int LeftOutCount() {
    const int leftOut = AllowedCount > PiecesPerSolution ? AllowedCount - PiecesPerSolution : 0;
    return leftOut <= PiecesPerSolution ? leftOut : 0;
}

// The letters with a space between each two.
std::string Spaced(std::string_view letters) {
    std::string text;
    for (const char letter : letters) {
        if (!text.empty()) text += ' ';
        text += letter;
    }
    return text;
}

// The letters of the allowed pieces the solution on the board leaves out, a space
// between them.
std::string LeftOutText() {
    std::string letters;
    for (const char letter : MissingPieces())
        if (ProhibitedLetters.find(letter) == std::string::npos) letters += letter;
    return Spaced(letters);
}

// The most a name can take, in ems.
double NameEm(const std::string& name) {
    double em = 0;
    for (const char c : name)
        em += c >= 'A' && c <= 'Z' ? CapitalEm[c - 'A'] : c >= '0' && c <= '9' ? DigitEm : OtherEm;
    return em;
}

int DigitCount(uint64_t n) {
    int digits = 1;
    while (n >= 10) n /= 10, ++digits;
    return digits;
}

// The height of page 1's problem block: the shape, or its lines of text over the
// pieces' drawings, whichever is taller.
double ProblemHeight(const std::vector<PagePiece>& pieces) {
    int legendRows = 0;
    for (const PagePiece& p : pieces) legendRows = std::max(legendRows, CellsDown(p.cells));
    const double text = ProblemLines * ProblemLineHeight + legendRows * LegendCell + LegendNameHeight;
    return std::max(BoxRows() * ProblemCell, text);
}

// The page run in progress. PDF and PNG are drawn with cairo; SVG is written as
// text, since cairo's SVG keeps only the last page and no groups of one's own.
struct PageRunRecord {
    uint8_t kind;
    std::string target;        // the file (PDF) or the prefix of the page files
    bool streamed;             // SVG as one document into standard output, a FIFO or a device
    PageLayoutRecord layout;
    cairo_surface_t* surface;  // PDF: the document; PNG: the page's image
    cairo_t* cr;
    uint32_t page;             // the page being drawn, from 0
    std::string name;          // the header's parts, in UTF-8
    std::string comment;
    std::string counts;
};
PageRunRecord Run;

bool Svg() { return Run.kind == PrintSvg; }

// The file being drawn into, for a message.
std::string CurrentFileName() {
    return Run.kind == PrintPdf ? Run.target : PagePartName(Run.kind, Run.target, Run.page + 1);
}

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

// The characters (code points) of a UTF-8 text.
size_t CharCount(std::string_view text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The text cut to at most n characters, an ellipsis marking a cut.
std::string Shortened(const std::string& text, size_t n) {
    if (CharCount(text) <= n) return text;
    size_t chars = 0, at = 0;
    while (at < text.size() && chars + 1 < n) {
        ++at;
        while (at < text.size() && (text[at] & 0xC0) == 0x80) ++at;
        ++chars;
    }
    return text.substr(0, at) + "\u2026";
}

// The text with the characters that XML reserves escaped.
std::string XmlText(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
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
    if (s == "-0") s = "0";
    return s;
}

std::string Hex(const PieceColour& c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.red, c.green, c.blue);
    return buf;
}

void SetColour(const PieceColour& c) { cairo_set_source_rgb(Run.cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0); }

// The relative luminance of a colour, 0 black to 1 white.
double Luminance(const PieceColour& c) {
    auto lin = [](uint8_t v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.red) + 0.7152 * lin(c.green) + 0.0722 * lin(c.blue);
}

// ---- Text ---------------------------------------------------------------------------------

// How a run of text is set: weight, grey or black.
enum class Weight { Regular, Bold, Light };
struct TextRun {
    std::string text;  // UTF-8
    Weight weight;
    bool grey;
};
// Where a line's x lies: its start, its middle or its end.
enum class Anchor { Start, Middle, End };

void SelectFont(Weight weight, double size) {
    cairo_select_font_face(Run.cr, weight == Weight::Light ? LightFontFamily : FontFamily, CAIRO_FONT_SLANT_NORMAL,
                           weight == Weight::Bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(Run.cr, size);
}

// The SVG class of a run: "h" bold, "l" light, "g" grey.
std::string SvgClass(const TextRun& run) {
    std::string c = run.weight == Weight::Bold ? "h" : run.weight == Weight::Light ? "l" : "";
    if (run.grey) c += c.empty() ? "g" : " g";
    return c;
}

// A line of text runs at size, its baseline at y, placed at x by the anchor.
void DrawLine(double x, double y, double size, const std::vector<TextRun>& runs, Anchor anchor = Anchor::Start) {
    if (Svg()) {
        std::string out = "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" font-size=\"" + Num(size) + "\"";
        if (anchor != Anchor::Start) out += anchor == Anchor::Middle ? " text-anchor=\"middle\"" : " text-anchor=\"end\"";
        out += ">";
        for (const TextRun& run : runs) {
            const std::string c = SvgClass(run);
            out += c.empty() ? "<tspan>" : "<tspan class=\"" + c + "\">";
            out += XmlText(run.text) + "</tspan>";
        }
        OutputBytes(out + "</text>\n");
        return;
    }
    double width = 0;
    if (anchor != Anchor::Start)
        for (const TextRun& run : runs) {
            SelectFont(run.weight, size);
            cairo_text_extents_t e;
            cairo_text_extents(Run.cr, run.text.c_str(), &e);
            width += e.x_advance;
        }
    cairo_move_to(Run.cr, anchor == Anchor::Start ? x : anchor == Anchor::Middle ? x - width / 2 : x - width, y);
    for (const TextRun& run : runs) {
        SelectFont(run.weight, size);
        cairo_set_source_rgb(Run.cr, run.grey ? GreyText : 0, run.grey ? GreyText : 0, run.grey ? GreyText : 0);
        cairo_show_text(Run.cr, run.text.c_str());
    }
}

// A thin grey rule from (x0, y) to (x1, y).
void DrawRule(double x0, double x1, double y) {
    if (Svg()) {
        OutputBytes("<path class=\"r\" d=\"M" + Num(x0) + " " + Num(y) + "H" + Num(x1) + "\"/>\n");
        return;
    }
    cairo_save(Run.cr);
    cairo_set_line_width(Run.cr, RuleWidth);
    cairo_set_line_cap(Run.cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_source_rgb(Run.cr, GreyText, GreyText, GreyText);
    cairo_move_to(Run.cr, x0, y);
    cairo_line_to(Run.cr, x1, y);
    cairo_stroke(Run.cr);
    cairo_restore(Run.cr);
}

// The code of a cell of the shape's box for drawing: its letter or the point of an
// uncovered square, 0 outside the shape.
uint8_t CellCode(int k, int c) {
    const uint8_t code = Board[BoxPosition(k, c)];
    return IsSquare(code) ? code : Outside;
}

// ---- Shapes and pieces ------------------------------------------------------------------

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
// draw their common sides on the same line. A letter, when there is one, goes into
// the square nearest the squares' centre.
struct StampShape {
    std::vector<std::array<int, 2>> squares;  // column, row
    std::vector<std::array<int, 4>> lines;    // from column, row to column, row
    std::string letter;
    std::array<int, 2> letterAt;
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

// The square of the set nearest its centre, the first in scan order among equals.
std::array<int, 2> CentreSquare(const std::vector<std::array<int, 2>>& squares) {
    double sc = 0, sr = 0;
    for (const auto& [c, r] : squares) sc += c, sr += r;
    const double n = static_cast<double>(squares.size());
    std::array<int, 2> best = squares.front();
    double bestDistance = 1e9;
    for (const auto& [c, r] : squares) {
        const double d = (c - sc / n) * (c - sc / n) + (r - sr / n) * (r - sr / n);
        if (d < bestDistance - 1e-9) best = {c, r}, bestDistance = d;
    }
    return best;
}

// A piece as it lies, drawn from its mask, with its letter when PageLetters is on.
StampShape PieceShape(int p, StampMask mask) {
    StampShape shape = ShapeOf(StampSize, StampSize, [mask](int r, int c) { return InStamp(mask, r, c); }, false);
    if (PageLetters && !shape.squares.empty()) {
        shape.letter = std::string(1, PieceLetters[p]);
        shape.letterAt = CentreSquare(shape.squares);
    }
    return shape;
}
// The squares of a list (column, row), outlined as a piece.
StampShape CellsShape(const std::vector<std::array<int, 2>>& cells) {
    auto in = [&](int r, int c) {
        return std::find(cells.begin(), cells.end(), std::array<int, 2>{c, r}) != cells.end();
    };
    return ShapeOf(CellsDown(cells), CellsAcross(cells), in, false);
}
// The shape's squares, each outlined: what shows of an uncovered square.
StampShape BoardShape() {
    return ShapeOf(BoxRows(), BoxCols(), [](int k, int c) {
        return k >= 0 && c >= 0 && k < BoxRows() && c < BoxCols() && IsSquare(Board[BoxPosition(k, c)]);
    }, true);
}

// The letter's colour on a fill: white on a dark one, black on a light one.
bool WhiteLetter(const PieceColour& fill) { return Luminance(fill) < DarkFill; }

// The shape filled in the colour and outlined, with cells of the size and the grid's
// corner at (left, top).
void DrawStamp(const StampShape& shape, const PieceColour& colour, double left, double top,
               double cell = PointsPerCell) {
    cairo_t* cr = Run.cr;
    for (const auto& [c, r] : shape.squares) cairo_rectangle(cr, left + c * cell, top + r * cell, cell, cell);
    SetColour(colour);
    cairo_fill(cr);
    for (const auto& [c0, r0, c1, r1] : shape.lines) {
        cairo_move_to(cr, left + c0 * cell, top + r0 * cell);
        cairo_line_to(cr, left + c1 * cell, top + r1 * cell);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_stroke(cr);
    if (!shape.letter.empty()) {
        SelectFont(Weight::Bold, LetterSize);
        cairo_text_extents_t e;
        cairo_text_extents(cr, shape.letter.c_str(), &e);
        const double x = left + (shape.letterAt[0] + 0.5) * cell, y = top + (shape.letterAt[1] + 0.5) * cell;
        cairo_move_to(cr, x - e.x_bearing - e.width / 2, y - e.y_bearing - e.height / 2);
        const double v = WhiteLetter(colour) ? 1 : 0;
        cairo_set_source_rgb(cr, v, v, v);
        cairo_show_text(cr, shape.letter.c_str());
    }
}

// The shape as SVG paths with cells of the size and the grid's corner at (left, top):
// a filled path, an outline path and the letter.
std::string SvgShape(const StampShape& shape, const PieceColour& colour, double left = 0, double top = 0,
                     double cell = PointsPerCell) {
    std::string fill, lines;
    const std::string side = Num(cell);
    for (const auto& [c, r] : shape.squares)
        fill.append("M").append(Num(left + c * cell)).append(" ").append(Num(top + r * cell))
            .append("h" + side + "v" + side + "h-" + side + "z");
    for (const auto& [c0, r0, c1, r1] : shape.lines)
        lines.append("M")
            .append(Num(left + c0 * cell))
            .append(" ")
            .append(Num(top + r0 * cell))
            .append(r0 == r1 ? "h" : "v")
            .append(Num(r0 == r1 ? (c1 - c0) * cell : (r1 - r0) * cell));
    std::string out = "<path fill=\"" + Hex(colour) + "\" d=\"" + fill + "\"/><path class=\"b\" d=\"" + lines + "\"/>";
    if (!shape.letter.empty())
        out += "<text class=\"c\" x=\"" + Num(left + (shape.letterAt[0] + 0.5) * cell) + "\" y=\"" +
               Num(top + (shape.letterAt[1] + 0.5) * cell) + "\"" + (WhiteLetter(colour) ? " fill=\"#fff\"" : "") +
               ">" + XmlText(shape.letter) + "</text>";
    return out;
}

// PDF and SVG draw each piece as it lies once and place that drawing wherever it
// recurs (a PDF form, an SVG <use>), which keeps large files small; in PDF its grid
// corner lies StampMargin points inside the drawing, so that no line is cut. PNG
// pages draw every piece anew. An SVG page file holds the drawings it uses.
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
    auto shape = [&] { return p < PieceCount ? PieceShape(p, mask) : BoardShape(); };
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
            OutputBytes("<defs><g id=\"" + id + "\">" + SvgShape(shape(), colour) + "</g></defs>\n");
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

// A shape drawn once, in place: cells of the size, the grid's corner at (left, top).
void DrawShapeOnce(const StampShape& shape, const PieceColour& colour, double left, double top, double cell) {
    if (Svg()) {
        OutputBytes(SvgShape(shape, colour, left, top, cell) + "\n");
        return;
    }
    DrawStamp(shape, colour, left, top, cell);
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

// ---- Page parts -------------------------------------------------------------------------

// The running header: the problem's name in bold and its comment on the left, the
// counts on the right, a thin rule below; the footer "page N of M" in the middle of
// the foot.
void DrawHeaderAndFooter() {
    const PageFrameRecord& f = Run.layout.frame;
    // The area centred exactly, not at its whole-point corner, so that the rule has equal
    // margins.
    const double left = (f.width - f.areaWidth) / 2, right = left + f.areaWidth, baseline = f.top + HeaderBaseline;
    // The comment is shortened where name, comment and counts would not fit the line.
    const double room = f.areaWidth / (HeaderSize * AverageEm);
    const size_t used = CharCount(Run.name) + CharCount(Run.counts) + 6;
    const std::string comment =
        Shortened(Run.comment, room > static_cast<double>(used) ? static_cast<size_t>(room) - used : 1);
    std::vector<TextRun> runs;
    if (!Run.name.empty()) runs.push_back({Run.name, Weight::Bold, false});
    if (!comment.empty()) runs.push_back({(Run.name.empty() ? "" : "   ") + comment, Weight::Regular, false});
    DrawLine(left, baseline, HeaderSize, runs);
    DrawLine(right, baseline, HeaderSize, {{Run.counts, Weight::Regular, true}}, Anchor::End);
    DrawRule(left, right, f.top + HeaderRule);
    const std::string footer = "page " + std::to_string(Run.page + 1) + " of " + std::to_string(Run.layout.pages);
    DrawLine(f.width / 2, f.top + f.areaHeight - FooterBaseline, FooterSize, {{footer, Weight::Regular, true}},
             Anchor::Middle);
}

// Page 1's problem block: the shape drawn empty, beside it what the problem allows and
// what was found, and the allowed pieces drawn small in their colours, each above its
// name.
void DrawProblem() {
    const PageLayoutRecord& l = Run.layout;
    const double top = l.problemTop;
    const int squares = ShapeBox.squareCount;
    const std::vector<PagePiece> pieces = AllowedPieces();
    int pieceSquares = 0;
    if (!pieces.empty()) pieceSquares = static_cast<int>(pieces.front().cells.size());
    std::string allowed;
    if (AllowedCount < PieceCount) {
        allowed = std::to_string(AllowedCount) + " of " + std::to_string(PieceCount) + ", each at most once (not " +
                  Spaced(ProhibitedLetters) + ")";
    } else {
        allowed = "all " + std::to_string(PieceCount) + ", each at most once";
    }
    const int free = squares - PiecesPerSolution * pieceSquares;
    std::string placed = std::to_string(NumLimit) + "; every solution places " + std::to_string(PiecesPerSolution) +
                         (free > 0 ? ", leaving " + std::to_string(free) + (free == 1 ? " square" : " squares") + " free"
                                   : ", covering every square");
    const std::string filter = !IgnoreSymmetric       ? "off: every covering is listed"
                               : SymmetryCount == 0 ? "on (the shape has no symmetry to filter)"
                                                    : "on: of a covering and its mirror image, one is listed";
    const std::string lines[ProblemLines][2] = {
        {"Shape", std::to_string(squares) + " squares in a box of " + std::to_string(BoxCols()) + " \u00d7 " +
                      std::to_string(BoxRows())},
        {"Pieces", allowed},
        {"Piece limit", placed},
        {"Filter", filter},
        {"Found", Run.counts},
    };
    // The block begins under the grid's first board, or further left where its text
    // would pass the area's right edge.
    size_t longest = 0;
    for (const auto& line : lines) longest = std::max(longest, CharCount(line[0]) + CharCount(line[1]) + 3);
    const double blockWidth =
        BoxCols() * ProblemCell + ProblemGap + static_cast<double>(longest) * ProblemTextSize * AverageEm;
    const double first = l.gridLeft + (l.slotWidth - l.boardWidth) / 2;
    const double left = std::max<double>(l.frame.left, std::min(first, l.frame.left + l.frame.areaWidth - blockWidth));
    DrawShapeOnce(BoardShape(), EmptyColour, left, top, ProblemCell);
    const double textLeft = left + BoxCols() * ProblemCell + ProblemGap;
    for (int i = 0; i < ProblemLines; ++i)
        DrawLine(textLeft, top + ProblemTextSize + i * ProblemLineHeight, ProblemTextSize,
                 {{lines[i][0] + ":  ", Weight::Bold, false}, {lines[i][1], Weight::Regular, false}});
    double x = textLeft;
    const double legendTop = top + ProblemLines * ProblemLineHeight;
    int legendRows = 0;
    for (const PagePiece& p : pieces) legendRows = std::max(legendRows, CellsDown(p.cells));
    for (const PagePiece& p : pieces) {
        const double width = CellsAcross(p.cells) * LegendCell;
        DrawShapeOnce(CellsShape(p.cells), p.colour, x, legendTop, LegendCell);
        DrawLine(x + width / 2, legendTop + legendRows * LegendCell + LegendNameHeight - 1, LegendNameSize,
                 {{p.name, Weight::Regular, false}}, Anchor::Middle);
        x += width + LegendGap;
    }
}

// The solution now on the board at the place: its number in the light weight centred
// above it and, when it leaves allowed pieces out, a note of their letters below it.
void DrawSolution(const BoardPlaceRecord& place) {
    if (Svg()) OutputBytes("<g id=\"solution-" + std::to_string(PrintJob.solutionNumber) + "\">\n");
    const double middle = place.left + Run.layout.boardWidth / 2;
    DrawLine(middle, place.top - CaptionHeight + CaptionBaseline, CaptionSize,
             {{std::to_string(PrintJob.solutionNumber), Weight::Light, false}}, Anchor::Middle);
    if (LeftOutCount() > 0)
        DrawLine(middle, place.top + Run.layout.boardHeight + NoteBaseline, NoteSize,
                 {{"without " + LeftOutText(), Weight::Regular, true}}, Anchor::Middle);
    DrawBoard(place.left, place.top);
    if (Svg()) OutputBytes("</g>\n");
}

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
    const std::string name = PagePartName(PrintPng, Run.target, pending.page);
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


// ---- Pages and documents -------------------------------------------------------------

// The boards of any pieces being drawn, when they are (else the stored solutions), and
// the points of their cells.
const GridPagesRecord* Grid = nullptr;
void DrawGridProblem();

// Whether the SVG pages go as one document into standard output, a FIFO or a device
// rather than into files of their own.
bool Streamed() { return Run.streamed; }

// The problem's name and comment, a dash between them.
std::string NameAndComment() {
    std::string title = Run.name;
    if (!Run.comment.empty()) title += (title.empty() ? "" : " \u2014 ") + Run.comment;
    return title;
}
// The document's title: name, comment and counts.
std::string DocumentTitle() { return NameAndComment() + " \u2014 " + Run.counts; }

// An SVG file's opening: a picture of the size with its title and styles.
std::string SvgOpening(double width, double height, const std::string& title) {
    const std::string w = Num(width), h = Num(height);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "version=\"1.1\" xml:space=\"preserve\" width=\"" + w + "pt\" height=\"" + h + "pt\" viewBox=\"0 0 " + w +
           " " + h + "\">\n<title>" + XmlText(title) + "</title>\n<style>text{font-family:" + SvgFontFamily +
           ";white-space:pre}.h{font-weight:bold}.l{font-weight:" + std::to_string(SvgLightWeight) +
           "}.g{fill:" + Hex(PieceColour{102, 102, 102}) + "}.c{font-size:" + Num(LetterSize) +
           "px;font-weight:bold;text-anchor:middle;dominant-baseline:central}"
           ".b{fill:none;stroke:#000;stroke-width:" + Num(BoundaryWidth) +
           ";stroke-linecap:square}.r{fill:none;stroke:#666;stroke-width:" + Num(RuleWidth) + "}</style>\n";
}

// An SVG page begins: a file of its own, one page-sized picture; or on standard
// output a page-sized picture within the document, below the pages before it. Then
// the white page.
void BeginSvgPage() {
    const PageFrameRecord& f = Run.layout.frame;
    const std::string w = Num(f.width), h = Num(f.height);
    if (Streamed()) {
        OutputBytes("<svg x=\"0\" y=\"" + Num(Run.page * f.height) + "\" width=\"" + w + "\" height=\"" + h +
                    "\" viewBox=\"0 0 " + w + " " + h + "\">\n");
    } else {
        OpenOutput(CurrentFileName());
        OutputBytes(SvgOpening(f.width, f.height,
                               NameAndComment() + " \u2014 page " + std::to_string(Run.page + 1) + " of " +
                                   std::to_string(Run.layout.pages)));
    }
    OutputBytes("<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"#fff\"/>\n");
}

// A page begins: an SVG page opened, a PNG page painted white (PDF pages are white
// already), then the header and footer and on page 1 the problem.
void BeginPage() {
    if (Svg()) BeginSvgPage();
    if (Run.kind == PrintPng) {
        SetColour(EmptyColour);
        cairo_paint(Run.cr);
    }
    DrawHeaderAndFooter();
    if (Run.page == 0) {
        if (Grid != nullptr) DrawGridProblem();
        else DrawProblem();
    }
}

// The page is done: the PDF page ends, the SVG page is closed (its file complete and
// named; on standard output its pieces' drawings stay for the pages after it), the
// PNG page is handed on to be written.
void EndPage() {
    CheckDrawing();
    if (Run.kind == PrintPdf) cairo_show_page(Run.cr);
    if (Run.kind == PrintPng) QueuePngPage();
    if (Svg()) {
        OutputBytes("</svg>\n");
        if (!Streamed()) {
            ReleaseStamps();
            CommitOutput();
        }
    }
    ++Run.page;
    CheckDrawing();
}

// The PDF or SVG document's output: the target file, or standard output for "-".
void OpenPagesOutput() {
    if (Run.target == PagesToStandardOutput) OpenOutputStream(STDOUT_FILENO);
    else OpenOutput(Run.target);
}

// The document begun: the PDF surface on the output file, the streamed SVG's opening,
// or the PNG page image.
void BeginDocument() {
    const PageFrameRecord& f = Run.layout.frame;
    if (Svg()) {
        if (Streamed()) {
            OpenPagesOutput();
            OutputBytes(SvgOpening(f.width, f.height * Run.layout.pages, DocumentTitle()));
        }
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
        cairo_pdf_surface_set_metadata(Run.surface, CAIRO_PDF_METADATA_TITLE, DocumentTitle().c_str());
        cairo_pdf_surface_set_metadata(Run.surface, CAIRO_PDF_METADATA_CREATOR, "quadr");
    } else {
        cairo_scale(Run.cr, PngPixelsPerPoint, PngPixelsPerPoint);
    }
    cairo_set_line_width(Run.cr, BoundaryWidth);
    cairo_set_line_cap(Run.cr, CAIRO_LINE_CAP_SQUARE);
}

// The document complete: the PDF finished and put in place, the streamed SVG closed,
// the last PNG pages written.
void EndDocument() {
    ReleaseStamps();
    if (Svg()) {
        if (Streamed()) {
            OutputBytes("</svg>\n");
            CommitOutput();
        }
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

bool PageLetters = false;

PageFrameRecord PageFrame(const PrintSettingsRecord& settings) {
    const double areaWidth = settings.pageWidth * PointsPerInch / double{TenthsPerInch};
    const double areaLength = settings.pageLength * PointsPerInch / double{TenthsPerInch};
    PageFrameRecord f;
    f.width = std::max(A4Width, areaWidth + 2 * PageMargin);
    f.height = std::max(LetterLength, areaLength + 2 * PageMargin);
    f.left = static_cast<int>((f.width - areaWidth) / 2);
    f.top = static_cast<int>((f.height - areaLength) / 2);
    f.areaWidth = areaWidth;
    f.areaHeight = areaLength;
    return f;
}

namespace {

// The slots of that many solutions, of boards of the size (points), with a note below
// of the width (points) when note is set, below page 1's problem block of the height.
PageLayoutRecord SlotLayout(const PrintSettingsRecord& settings, uint32_t solutions, double boardWidth,
                            double boardHeight, double noteWidth, bool note, double problemHeight) {
    PageLayoutRecord l = {};
    l.frame = PageFrame(settings);
    const PageFrameRecord& f = l.frame;
    l.boardWidth = boardWidth;
    l.boardHeight = boardHeight;
    const double number = CaptionSize * DigitCount(std::max<uint32_t>(solutions, 1)) * DigitEm;
    l.slotWidth = std::max({l.boardWidth, number, noteWidth});
    l.slotHeight = CaptionHeight + l.boardHeight + RowGap + (note ? NoteRoom : 0);
    l.columnGap = ColumnGap;
    // As many columns as the area holds, or as there are solutions when they are fewer,
    // so that a single row is centred too.
    l.columns = std::max(1, static_cast<int>((f.areaWidth + ColumnGap) / (l.slotWidth + ColumnGap)));
    l.columns = std::min(l.columns, static_cast<int>(std::max<uint32_t>(solutions, 1)));
    const double gridWidth = l.columns * l.slotWidth + (l.columns - 1) * ColumnGap;
    l.gridLeft = (f.width - gridWidth) / 2;
    const double top = f.top + ContentTop, bottom = f.top + f.areaHeight - FooterSpace;
    l.top = top;
    l.rows = std::max(1, static_cast<int>((bottom - top + RowGap) / l.slotHeight));
    l.problemTop = top;
    l.firstTop = top + problemHeight + BlockGap;
    l.firstRows = std::max(0, static_cast<int>((bottom - l.firstTop + RowGap) / l.slotHeight));
    const uint32_t first = static_cast<uint32_t>(l.firstRows * l.columns);
    const uint32_t later = static_cast<uint32_t>(l.rows * l.columns);
    l.pages = 1 + (solutions > first ? (solutions - first + later - 1) / later : 0);
    return l;
}

}  // namespace

PageLayoutRecord PageLayout(const PrintSettingsRecord& settings, uint32_t solutions) {
    // The note is as wide as the widest allowed names that it can list.
    const int leftOut = LeftOutCount();
    std::vector<double> names;
    for (const PagePiece& p : AllowedPieces()) names.push_back(NameEm(p.name));
    std::sort(names.begin(), names.end(), std::greater<>());
    double note = leftOut > 0 ? WithoutEm : 0;
    for (int i = 0; i < leftOut && i < static_cast<int>(names.size()); ++i) note += names[i] + SpaceEm;
    return SlotLayout(settings, solutions, BoxCols() * PointsPerCell, BoxRows() * PointsPerCell, NoteSize * note,
                      leftOut > 0, ProblemHeight(AllowedPieces()));
}

BoardPlaceRecord BoardPlace(const PageLayoutRecord& l, uint32_t index) {
    const uint32_t first = static_cast<uint32_t>(l.firstRows * l.columns);
    const uint32_t later = static_cast<uint32_t>(l.rows * l.columns);
    BoardPlaceRecord place = {};
    uint32_t slot = index;
    double top = l.firstTop;
    if (index >= first) {
        place.page = 1 + (index - first) / later;
        slot = (index - first) % later;
        top = l.top;
    }
    const uint32_t columns = static_cast<uint32_t>(l.columns);
    place.left = l.gridLeft + (slot % columns) * (l.slotWidth + l.columnGap) + (l.slotWidth - l.boardWidth) / 2;
    place.top = top + (slot / columns) * l.slotHeight + CaptionHeight;
    return place;
}

std::string PageFileName(uint8_t kind, const std::string& base) { return kind == PrintPdf ? base + ".pdf" : base; }

std::string PagePartName(uint8_t kind, const std::string& prefix, uint32_t page) {
    return prefix + "-" + std::to_string(page) + (kind == PrintSvg ? ".svg" : ".png");
}

std::string PngPageName(const std::string& prefix, uint32_t page) { return PagePartName(PrintPng, prefix, page); }

std::string GroupedNumber(uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string SolutionsText(uint64_t n) { return GroupedNumber(n) + (n == 1 ? " solution" : " solutions"); }

uint32_t PrintPages(uint8_t kind, const std::string& target, const std::string& problemName,
                    const std::string& counts) {
    PrintJob.solutionNumber = 0;
    Grid = nullptr;
    uint32_t solutions = 0;
    for (const SolutionNode* node = SolutionList.head; node != nullptr; node = node->next) ++solutions;
    if (solutions == 0) return 0;
    const bool streamed = kind == PrintSvg && (target == PagesToStandardOutput || IsStreamName(target));
    Run = PageRunRecord{kind, target, streamed, PageLayout(PrintSettings, solutions), nullptr, nullptr, 0, {}, {}, {}};
    // A problem without a file name of its own goes by its comment alone.
    Run.name = problemName == DefaultFileName ? "" : TextUtf8(problemName);
    Run.comment = TextUtf8(Comment);
    if (Run.name.empty() && Run.comment.empty()) Run.name = "Untitled problem";
    Run.counts = counts.empty() ? SolutionsText(solutions) : counts;
    BeginDocument();
    const SolutionNode* node = SolutionList.head;
    for (uint32_t page = 0; page < Run.layout.pages; ++page) {
        BeginPage();
        for (; node != nullptr; node = node->next) {
            const BoardPlaceRecord place = BoardPlace(Run.layout, PrintJob.solutionNumber);
            if (place.page != page) break;
            // Reading the tick keeps the clocks running and lets a break end the program
            // at once (the unfinished file is dropped), however long the print.
            PlatformTickCount();
            ++PrintJob.solutionNumber;
            DecodeSolution(node->words, PiecesPerSolution);
            PaintSolution();
            DrawSolution(place);
        }
        EndPage();
    }
    EndDocument();
    return Run.page;
}

// ---- Boards of any pieces -------------------------------------------------------------

namespace {

// Page 1's block for boards of any pieces, from the area's left edge: the shape (its
// squares that may stay empty grey) with the problem's lines of text beside it, and
// below both the allowed pieces in rows as wide as the area, each above its name.
constexpr PieceColour OptionalColour = {221, 221, 221};
constexpr double LegendRowGap = 6;
// The smallest cell of the problem's shape, and the share of the area's width it may
// take at most.
constexpr double ProblemShare = 0.5;
// A name inside a piece takes at most this share of a cell's width.
constexpr double LabelShare = 0.95;

double GridCell = PointsPerCell;

// Where a piece of the legend lies: its left edge and the top of its row.
struct LegendPlace {
    double left, top;
};
// The legend's places from the area's left edge and the block's legend top, and its
// height.
struct LegendLayout {
    std::vector<LegendPlace> places;
    double height;
};
double LegendWidth(const GridPieceRecord& p) {
    return std::max(CellsAcross(p.cells) * LegendCell, NameEm(p.name) * LegendNameSize);
}
LegendLayout GridLegend(const std::vector<GridPieceRecord>& pieces, double width) {
    LegendLayout legend{{}, 0};
    double x = 0, rowTop = 0;
    int rowCells = 0;
    for (const GridPieceRecord& p : pieces) {
        const double w = LegendWidth(p);
        if (x > 0 && x + w > width) {
            rowTop += rowCells * LegendCell + LegendNameHeight + LegendRowGap;
            x = 0;
            rowCells = 0;
        }
        legend.places.push_back({x, rowTop});
        rowCells = std::max(rowCells, CellsDown(p.cells));
        x += w + LegendGap;
    }
    if (!pieces.empty()) legend.height = rowTop + rowCells * LegendCell + LegendNameHeight;
    return legend;
}

// The cell of page 1's drawing of the shape.
double GridProblemCell(const GridPagesRecord& g, const PageFrameRecord& f) {
    return std::min({ProblemCell, f.areaWidth * ProblemShare / std::max(g.cols, 1),
                     f.areaHeight * ProblemShare / std::max(g.rows, 1)});
}

double GridProblemHeight(const GridPagesRecord& g, const PageFrameRecord& f) {
    const double text = static_cast<double>(g.problemLines.size()) * ProblemLineHeight;
    const double top = std::max(g.rows * GridProblemCell(g, f), text);
    const LegendLayout legend = GridLegend(g.pieces, f.areaWidth);
    return legend.places.empty() ? top : top + BlockGap + legend.height;
}

bool GridIn(const GridPagesRecord& g, int row, int col) {
    return row >= 0 && col >= 0 && row < g.rows && col < g.cols &&
           g.squares[static_cast<size_t>(row * g.cols + col)] != GridSquare::None;
}

// The lines of a board: a side wherever two cells belong to different placements, an
// edge of the shape, and every side of an empty square; one line per run of sides.
// id(row, col) is the placement of a square (0 when empty).
template <typename Id>
std::vector<std::array<int, 4>> GridLines(const GridPagesRecord& g, Id id) {
    auto side = [&](int r0, int c0, int r1, int c1) {
        const bool a = GridIn(g, r0, c0), b = GridIn(g, r1, c1);
        if (!a && !b) return false;
        if (a != b) return true;
        const uint32_t x = id(r0, c0), y = id(r1, c1);
        return x != y || x == 0;
    };
    std::vector<std::array<int, 4>> lines;
    for (int r = 0; r <= g.rows; ++r)
        for (int c = 0; c < g.cols; ++c) {
            const int start = c;
            while (c < g.cols && side(r - 1, c, r, c)) ++c;
            if (c > start) lines.push_back({start, r, c, r});
        }
    for (int c = 0; c <= g.cols; ++c)
        for (int r = 0; r < g.rows; ++r) {
            const int start = r;
            while (r < g.rows && side(r, c - 1, r, c)) ++r;
            if (r > start) lines.push_back({c, start, c, r});
        }
    return lines;
}

// A filled area of one colour: its squares (column, row).
struct GridFill {
    PieceColour colour;
    std::vector<std::array<int, 2>> squares;
};
// A name inside a placement: its text, its square and the fill under it.
struct GridLabel {
    std::string text;
    std::array<int, 2> at;
    PieceColour fill;
};

bool SameColour(const PieceColour& a, const PieceColour& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The fills, lines and names drawn with cells of the size, the box's corner at (left,
// top).
void DrawGrid(const std::vector<GridFill>& fills, const std::vector<std::array<int, 4>>& lines,
              const std::vector<GridLabel>& labels, double left, double top, double cell) {
    const double letterSize = LetterSize * std::min(1.0, cell / PointsPerCell);
    auto labelSize = [&](const std::string& text) {
        return std::min(letterSize, LabelShare * cell / std::max(NameEm(text), DigitEm));
    };
    if (Svg()) {
        std::string out;
        const std::string side = Num(cell);
        for (const GridFill& f : fills) {
            out.append("<path fill=\"").append(Hex(f.colour)).append("\" d=\"");
            for (const auto& [c, r] : f.squares)
                out.append("M").append(Num(left + c * cell)).append(" ").append(Num(top + r * cell))
                    .append("h").append(side).append("v").append(side).append("h-").append(side).append("z");
            out.append("\"/>");
        }
        out.append("<path class=\"b\" d=\"");
        for (const auto& [c0, r0, c1, r1] : lines)
            out.append("M")
                .append(Num(left + c0 * cell))
                .append(" ")
                .append(Num(top + r0 * cell))
                .append(r0 == r1 ? "h" : "v")
                .append(Num(r0 == r1 ? (c1 - c0) * cell : (r1 - r0) * cell));
        out.append("\"/>\n");
        for (const GridLabel& l : labels) {
            out.append("<text class=\"c\" style=\"font-size:").append(Num(labelSize(l.text))).append("px\" x=\"");
            out.append(Num(left + (l.at[0] + 0.5) * cell)).append("\" y=\"").append(Num(top + (l.at[1] + 0.5) * cell));
            out.append("\"").append(WhiteLetter(l.fill) ? " fill=\"#fff\"" : "").append(">");
            out.append(XmlText(l.text)).append("</text>\n");
        }
        OutputBytes(out);
        return;
    }
    cairo_t* cr = Run.cr;
    for (const GridFill& f : fills) {
        for (const auto& [c, r] : f.squares) cairo_rectangle(cr, left + c * cell, top + r * cell, cell, cell);
        SetColour(f.colour);
        cairo_fill(cr);
    }
    for (const auto& [c0, r0, c1, r1] : lines) {
        cairo_move_to(cr, left + c0 * cell, top + r0 * cell);
        cairo_line_to(cr, left + c1 * cell, top + r1 * cell);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_stroke(cr);
    for (const GridLabel& l : labels) {
        SelectFont(Weight::Bold, labelSize(l.text));
        cairo_text_extents_t e;
        cairo_text_extents(cr, l.text.c_str(), &e);
        const double x = left + (l.at[0] + 0.5) * cell, y = top + (l.at[1] + 0.5) * cell;
        cairo_move_to(cr, x - e.x_bearing - e.width / 2, y - e.y_bearing - e.height / 2);
        const double v = WhiteLetter(l.fill) ? 1 : 0;
        cairo_set_source_rgb(cr, v, v, v);
        cairo_show_text(cr, l.text.c_str());
    }
}

// A fill of the colour in the list, made when there is none yet.
GridFill& FillOf(std::vector<GridFill>& fills, const PieceColour& colour) {
    for (GridFill& f : fills)
        if (SameColour(f.colour, colour)) return f;
    fills.push_back({colour, {}});
    return fills.back();
}

// One covering drawn: its squares in their kinds' colours (empty squares white), the
// lines between placements, and with PageLetters each placement's name.
void DrawGridBoard(const GridCoveringRecord& covering, double left, double top) {
    const GridPagesRecord& g = *Grid;
    auto id = [&](int r, int c) -> uint32_t {
        const size_t at = static_cast<size_t>(r * g.cols + c);
        return at < covering.placement.size() ? covering.placement[at] : 0;
    };
    auto colourOf = [&](uint32_t placement) {
        if (placement == 0 || placement > covering.kinds.size()) return EmptyColour;
        const uint32_t kind = covering.kinds[placement - 1];
        return kind < g.pieces.size() ? g.pieces[kind].colour : EmptyColour;
    };
    std::vector<GridFill> fills;
    std::vector<std::vector<std::array<int, 2>>> squares(covering.kinds.size());
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.cols; ++c) {
            if (!GridIn(g, r, c)) continue;
            const uint32_t placement = id(r, c);
            FillOf(fills, colourOf(placement)).squares.push_back({c, r});
            if (placement != 0 && placement <= squares.size()) squares[placement - 1].push_back({c, r});
        }
    std::vector<GridLabel> labels;
    if (PageLetters)
        for (size_t p = 0; p < squares.size(); ++p)
            if (!squares[p].empty() && covering.kinds[p] < g.pieces.size())
                labels.push_back({g.pieces[covering.kinds[p]].name, CentreSquare(squares[p]),
                                  colourOf(static_cast<uint32_t>(p + 1))});
    DrawGrid(fills, GridLines(g, id), labels, left, top, GridCell);
}

// Board number (from 1) at the place: its number centred above it, then the board.
void DrawGridSolution(const GridCoveringRecord& covering, uint32_t number, const BoardPlaceRecord& place) {
    if (Svg()) OutputBytes("<g id=\"solution-" + std::to_string(number) + "\">\n");
    DrawLine(place.left + Run.layout.boardWidth / 2, place.top - CaptionHeight + CaptionBaseline, CaptionSize,
             {{std::to_string(number), Weight::Light, false}}, Anchor::Middle);
    DrawGridBoard(covering, place.left, place.top);
    if (Svg()) OutputBytes("</g>\n");
}

// Page 1's problem block for boards of any pieces.
void DrawGridProblem() {
    const GridPagesRecord& g = *Grid;
    const PageLayoutRecord& l = Run.layout;
    const PageFrameRecord& f = l.frame;
    // The block begins at the area's left edge, where the rows of the legend begin too.
    const double top = l.problemTop, cell = GridProblemCell(g, f), left = f.left;
    std::vector<GridFill> fills;
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.cols; ++c)
            if (GridIn(g, r, c)) {
                const bool optional = g.squares[static_cast<size_t>(r * g.cols + c)] == GridSquare::Optional;
                FillOf(fills, optional ? OptionalColour : EmptyColour).squares.push_back({c, r});
            }
    DrawGrid(fills, GridLines(g, [](int, int) { return uint32_t{0}; }), {}, left, top, cell);
    const double textLeft = left + g.cols * cell + ProblemGap;
    for (size_t i = 0; i < g.problemLines.size(); ++i)
        DrawLine(textLeft, top + ProblemTextSize + static_cast<double>(i) * ProblemLineHeight, ProblemTextSize,
                 {{g.problemLines[i][0] + ":  ", Weight::Bold, false}, {g.problemLines[i][1], Weight::Regular, false}});
    const double legendTop =
        top + std::max(g.rows * cell, static_cast<double>(g.problemLines.size()) * ProblemLineHeight) + BlockGap;
    const LegendLayout legend = GridLegend(g.pieces, f.areaWidth);
    int rowCells = 0;
    for (size_t i = 0; i < g.pieces.size(); ++i) {
        const GridPieceRecord& p = g.pieces[i];
        // The row's tallest piece sets where the names of the row lie.
        if (i == 0 || legend.places[i].top != legend.places[i - 1].top) {
            rowCells = 0;
            for (size_t j = i; j < g.pieces.size() && legend.places[j].top == legend.places[i].top; ++j)
                rowCells = std::max(rowCells, CellsDown(g.pieces[j].cells));
        }
        const double x = f.left + legend.places[i].left, y = legendTop + legend.places[i].top;
        const double width = LegendWidth(p);
        const double pieceLeft = x + (width - CellsAcross(p.cells) * LegendCell) / 2;
        std::vector<GridFill> piece = {{p.colour, p.cells}};
        const StampShape shape = CellsShape(p.cells);
        DrawGrid(piece, shape.lines, {}, pieceLeft, y, LegendCell);
        DrawLine(x + width / 2, y + rowCells * LegendCell + LegendNameHeight - 1, LegendNameSize,
                 {{p.name, Weight::Regular, false}}, Anchor::Middle);
    }
}

}  // namespace

double GridCellPoints(const PrintSettingsRecord& settings, int cols, int rows) {
    const PageFrameRecord f = PageFrame(settings);
    const double height = f.areaHeight - ContentTop - FooterSpace - CaptionHeight - RowGap;
    return std::min({double{PointsPerCell}, f.areaWidth / std::max(cols, 1), height / std::max(rows, 1)});
}

PageLayoutRecord GridPageLayout(const PrintSettingsRecord& settings, const GridPagesRecord& pages) {
    const double cell = GridCellPoints(settings, pages.cols, pages.rows);
    return SlotLayout(settings, pages.boards, pages.cols * cell, pages.rows * cell, 0, false,
                      GridProblemHeight(pages, PageFrame(settings)));
}

uint32_t PrintGridPages(uint8_t kind, const std::string& target, const GridPagesRecord& pages) {
    if (pages.boards == 0 || pages.board == nullptr) return 0;
    const bool streamed = kind == PrintSvg && (target == PagesToStandardOutput || IsStreamName(target));
    GridCell = GridCellPoints(PrintSettings, pages.cols, pages.rows);
    Grid = &pages;
    Run = PageRunRecord{kind, target, streamed, GridPageLayout(PrintSettings, pages), nullptr, nullptr, 0, {}, {}, {}};
    Run.name = pages.name;
    Run.comment = pages.comment;
    if (Run.name.empty() && Run.comment.empty()) Run.name = "Untitled problem";
    Run.counts = pages.counts.empty() ? SolutionsText(pages.boards) : pages.counts;
    BeginDocument();
    uint32_t index = 0;
    GridCoveringRecord covering;
    for (uint32_t page = 0; page < Run.layout.pages; ++page) {
        BeginPage();
        for (; index < pages.boards; ++index) {
            const BoardPlaceRecord place = BoardPlace(Run.layout, index);
            if (place.page != page) break;
            PlatformTickCount();
            pages.board(pages.context, index, covering);
            DrawGridSolution(covering, index + 1, place);
        }
        EndPage();
    }
    EndDocument();
    Grid = nullptr;
    return Run.page;
}
