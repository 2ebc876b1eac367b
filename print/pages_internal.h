// The page outputs' own parts, shared by their files: the drawing libraries' calls
// (pages_drawing.cpp), the text (pages_text.cpp), the shapes and their stamps
// (pages_stamps.cpp), the header, the problem and the boards of a page
// (pages_content.cpp), the PNG files (pages_png.cpp), and the pages and documents
// (pages.cpp). Nothing outside print/ includes it.
#pragma once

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
#include "solver/fastsearch.h"
#include "solver/paint.h"
#include "solver/store.h"
#include "solver/symmetry.h"

namespace pages {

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
#define QUADR_POINTER_DECLARATION(name) extern decltype(&::name) name;
QUADR_DRAWING_CALLS(QUADR_POINTER_DECLARATION)
#undef QUADR_POINTER_DECLARATION
constexpr int PointsPerInch = 72;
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
extern PageRunRecord Run;
// How a run of text is set: weight, grey or black.
enum class Weight { Regular, Bold, Light };
struct TextRun {
    std::string text;  // UTF-8
    Weight weight;
    bool grey;
};
// Where a line's x lies: its start, its middle or its end.
enum class Anchor { Start, Middle, End };
// A piece as it lies, drawn from its mask.
// bit 5 * row + column.
constexpr int StampSize = 5;
using StampMask = uint32_t;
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
// PDF and SVG draw each piece as it lies once and place that drawing wherever it
// recurs (a PDF form, an SVG <use>), which keeps large files small; in PDF its grid
// corner lies StampMargin points inside the drawing, so that no line is cut. PNG
// pages draw every piece anew. An SVG page file holds the drawings it uses.
constexpr double StampMargin = 2;
struct StampRecord {
    uint32_t key;              // the mask and the piece (PieceCount for the shape's squares)
    cairo_pattern_t* pattern;  // PDF
};
extern std::vector<StampRecord> Stamps;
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
extern std::deque<PendingPng> PendingPngs;

// The procedures the files share, under the file that defines them, where each is
// described.

// pages.cpp
[[noreturn]] void PagesFailed(const FileError& error);
void Check(const FileError& error);
[[noreturn]] void OutOfMemory();
std::vector<std::array<int, 2>> RunCells(int i);
std::vector<PagePiece> AllowedPieces();
int CellsAcross(const std::vector<std::array<int, 2>>& cells);
int CellsDown(const std::vector<std::array<int, 2>>& cells);
int LeftOutCount();
std::string Spaced(std::string_view letters);
std::string LeftOutText();
double NameEm(const std::string& name);
int DigitCount(uint64_t n);
double ProblemHeight(const std::vector<PagePiece>& pieces);
bool Svg();
std::string CurrentFileName();
[[noreturn]] void DrawingFailed(cairo_status_t status);
void CheckDrawing();
cairo_status_t WriteToOutput(void*, const unsigned char* data, unsigned int length);
std::string TextUtf8(std::string_view text);
size_t CharCount(std::string_view text);
std::string Shortened(const std::string& text, size_t n);
std::string XmlText(std::string_view text);
std::string Num(double v);
std::string Hex(const PieceColour& c);
void SetColour(const PieceColour& c);
double Luminance(const PieceColour& c);
bool Streamed();
std::string NameAndComment();
std::string DocumentTitle();
std::string SvgOpening(double width, double height, const std::string& title);
void BeginSvgPage();
void BeginPage();
void EndPage();
void OpenPagesOutput();
void BeginDocument();
void EndDocument();

// pages_drawing.cpp
// Whether the drawing libraries could be loaded: empty when done, else why not, and
// whether it was for want of memory.
struct DrawingLibraries {
    std::string failure;
    bool noMemory;
};
const DrawingLibraries& LoadDrawingLibraries();

// pages_text.cpp
void SelectFont(Weight weight, double size);
std::string SvgClass(const TextRun& run);
void DrawLine(double x, double y, double size, const std::vector<TextRun>& runs, Anchor anchor = Anchor::Start);
void DrawRule(double x0, double x1, double y);
uint8_t CellCode(int k, int c);

// pages_stamps.cpp
bool InStamp(StampMask mask, int row, int col);
std::array<int, 2> CentreSquare(const std::vector<std::array<int, 2>>& squares);
StampShape PieceShape(int p, StampMask mask);
StampShape CellsShape(const std::vector<std::array<int, 2>>& cells);
StampShape BoardShape();
bool WhiteLetter(const PieceColour& fill);
void DrawStamp(const StampShape& shape, const PieceColour& colour, double left, double top, double cell = PointsPerCell);
// SVG path data of squares in cells from a corner (column, row each), and of lines
// between cell corners (from column, row to column, row), appended to out.
void AppendSvgSquares(std::string& out, const std::vector<std::array<int, 2>>& squares, double left, double top,
                      double cell);
void AppendSvgLines(std::string& out, const std::vector<std::array<int, 4>>& lines, double left, double top,
                    double cell);
std::string SvgShape(const StampShape& shape, const PieceColour& colour, double left = 0, double top = 0, double cell = PointsPerCell);
void ReleaseStamps();
void PlaceStamp(int p, StampMask mask, double left, double top);
void DrawShapeOnce(const StampShape& shape, const PieceColour& colour, double left, double top, double cell);
void DrawBoard(double left, double top);

// pages_content.cpp
void DrawHeaderAndFooter();
void DrawProblem();
void DrawSolution(const BoardPlaceRecord& place);

// pages_png.cpp
[[noreturn]] void PngError(png_structp png, png_const_charp message);
void PngWarning(png_structp, png_const_charp);
void AppendPngBytes(png_structp png, png_bytep data, size_t length);
png_voidp PngAllocate(png_structp png, png_alloc_size_t size);
void PngRelease(png_structp, png_voidp block);
bool WritePngImage(png_structp png, png_infop info, const unsigned char* pixels, png_uint_32 width, png_uint_32 height, int stride, png_uint_32 pixelsPerMetre);
EncodedPng EncodePng(const PagePixels& page, int pixelsPerPoint);
void WriteOldestPng();
void QueuePngPage();

}  // namespace pages
