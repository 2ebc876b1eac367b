// PDF, SVG and PNG pages drawn with cairo. The print driver places the solutions; this
// output kind draws each one where the driver puts it: a band is a strip of the page
// bandLines cells high, and a page break ends the page (PDF), moves down one page
// height (SVG) or writes the page's image file (PNG).
#include "print/pages.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "model/board.h"
#include "model/params.h"
#include "print/driver.h"
#include "print/print.h"
#include "screen/cp437.h"
#include "shell/shell.h"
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

constexpr int PointsPerInch = 72;
constexpr int TenthsPerInch = 10;
// The smaller of the two common sheets in each direction: A4's width, Letter's length.
constexpr double A4Width = 595.276;
constexpr double LetterLength = 792;
constexpr double PageMargin = 18;  // 1/4 inch
// Text: a monospaced font that fontconfig finds, its size and the baselines.
constexpr const char* FontFamily = "DejaVu Sans Mono";
constexpr double HeaderFontSize = 13;
constexpr double HeaderBaseline = 14;  // from the band's top, inside its two lines
constexpr double TitleFontSize = 11;
constexpr double TitleBaseline = 13;
// Lines: piece boundaries and the shape's outline.
constexpr double BoundaryWidth = 1;

// The page run in progress.
struct PageRunRecord {
    uint8_t kind;
    std::string target;        // the file (PDF, SVG) or the prefix of the page files
    PageFrameRecord frame;
    cairo_surface_t* surface;  // PDF and SVG: the document; PNG: the page's image
    cairo_t* cr;
    uint32_t page;             // pages done
    int bandTop;               // band lines of the page already used by bands
    bool pageUsed;             // something drawn on the page since it began
    std::string title;         // the first line of page 1, in UTF-8
};
PageRunRecord Run;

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

void SetColour(const PieceColour& c) { cairo_set_source_rgb(Run.cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0); }

// A screen text (code page 437 as the program's font shows it) in UTF-8.
std::string TextUtf8(const std::string& text) {
    std::string out;
    for (unsigned char b : text) {
        char buf[4];
        out.append(buf, static_cast<size_t>(EncodeUtf8(ProgramFontToUnicode[b], buf)));
    }
    return out;
}

void SelectFont(double size) {
    cairo_select_font_face(Run.cr, FontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(Run.cr, size);
}

// The code of a cell of the shape's box for drawing: its letter or the point of an
// uncovered square, 0 outside the shape and outside the box.
uint8_t CellCode(int k, int c) {
    if (k < 0 || c < 0 || k >= BoxRows() || c >= BoxCols()) return Outside;
    const uint8_t code = Board[BoxPosition(k, c)];
    return IsSquare(code) ? code : Outside;
}

// A side between two cells is drawn when they differ and one of them is a square.
bool Boundary(uint8_t a, uint8_t b) { return a != b && (a != Outside || b != Outside); }

// The page's top-left corner in the drawing: SVG stacks its pages.
double PageTop() { return Run.kind == PrintSvg ? Run.page * Run.frame.height : 0; }

// The pieces' squares filled in their colours, uncovered squares white, then every
// side between two different cells as one line per run of sides.
void DrawBoard(double left, double top) {
    cairo_t* cr = Run.cr;
    const int rows = BoxRows(), cols = BoxCols();
    auto square = [&](int k, int c) {
        cairo_rectangle(cr, left + c * PointsPerCell, top + k * PointsPerCell, PointsPerCell, PointsPerCell);
    };
    bool present[PieceCount] = {};
    bool empty = false;
    for (int k = 0; k < rows; ++k)
        for (int c = 0; c < cols; ++c) {
            const uint8_t code = CellCode(k, c);
            if (code == Free) empty = true;
            const char* letter = code == Outside ? nullptr : std::strchr(PieceLetters, code);
            if (letter != nullptr && *letter != '\0') present[letter - PieceLetters] = true;
        }
    for (int p = 0; p <= PieceCount; ++p) {
        const uint8_t wanted = p < PieceCount ? static_cast<uint8_t>(PieceLetters[p]) : Free;
        if (p < PieceCount ? !present[p] : !empty) continue;
        for (int k = 0; k < rows; ++k)
            for (int c = 0; c < cols; ++c)
                if (CellCode(k, c) == wanted) square(k, c);
        SetColour(p < PieceCount ? PieceColours[p] : EmptyColour);
        cairo_fill(cr);
    }
    // Horizontal sides above row k, then vertical sides left of column c.
    for (int k = 0; k <= rows; ++k)
        for (int c = 0; c < cols;) {
            if (!Boundary(CellCode(k - 1, c), CellCode(k, c))) {
                ++c;
                continue;
            }
            const int start = c;
            while (c < cols && Boundary(CellCode(k - 1, c), CellCode(k, c))) ++c;
            cairo_move_to(cr, left + start * PointsPerCell, top + k * PointsPerCell);
            cairo_line_to(cr, left + c * PointsPerCell, top + k * PointsPerCell);
        }
    for (int c = 0; c <= cols; ++c)
        for (int k = 0; k < rows;) {
            if (!Boundary(CellCode(k, c - 1), CellCode(k, c))) {
                ++k;
                continue;
            }
            const int start = k;
            while (k < rows && Boundary(CellCode(k, c - 1), CellCode(k, c))) ++k;
            cairo_move_to(cr, left + c * PointsPerCell, top + start * PointsPerCell);
            cairo_line_to(cr, left + c * PointsPerCell, top + k * PointsPerCell);
        }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_stroke(cr);
}

// The first line of page 1: the problem's name, its comment, the number of solutions.
void DrawTitle() {
    SelectFont(TitleFontSize);
    cairo_set_source_rgb(Run.cr, 0, 0, 0);
    cairo_move_to(Run.cr, Run.frame.left, Run.frame.top + TitleBaseline);
    cairo_show_text(Run.cr, Run.title.c_str());
    SelectFont(HeaderFontSize);
}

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
    cairo_t* cr = Run.cr;
    if (Run.kind != PrintPdf) {
        SetColour(EmptyColour);
        cairo_rectangle(cr, 0, PageTop(), Run.frame.width, Run.frame.height);
        cairo_fill(cr);
    }
    if (Run.page == 0) DrawTitle();
    Run.pageUsed = true;
}

// The header and the board at cell column x of the band; in SVG a group of its own.
void PagesDraw(int x, std::string_view header) {
    cairo_t* cr = Run.cr;
    const bool group = Run.kind == PrintSvg;
    if (!Run.pageUsed) StartDrawingPage();
    if (group) cairo_push_group(cr);
    const double left = Run.frame.left + x * PointsPerCell;
    const double top = PageTop() + Run.frame.top + (TitleLines + Run.bandTop) * PointsPerCell;
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, left, top + HeaderBaseline);
    cairo_show_text(cr, std::string(header).c_str());
    DrawBoard(left, top + HeaderLines * PointsPerCell);
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint(cr);
    }
}

// The next band goes below this one.
void PagesWriteBand() { Run.bandTop += PrintJob.bandLines; }

// The image of a PNG page into its own file, under a temporary name until complete.
void WritePngPage() {
    cairo_surface_flush(Run.surface);
    OpenOutput(PngPageName(Run.target, Run.page + 1));
    const cairo_status_t status = cairo_surface_write_to_png_stream(Run.surface, WriteToOutput, nullptr);
    if (status != CAIRO_STATUS_SUCCESS) DrawingFailed(status);
    CommitOutput();
}

// The page is done: the PDF page ends, the SVG moves one page down, the PNG page is
// written.
void EndPage() {
    CheckDrawing();
    if (Run.kind == PrintPdf) cairo_show_page(Run.cr);
    if (Run.kind == PrintPng) WritePngPage();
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

// The document's surface (PDF, SVG) on the output file, or the page image (PNG).
cairo_surface_t* CreateSurface(uint32_t pages) {
    const PageFrameRecord& f = Run.frame;
    switch (Run.kind) {
        case PrintPdf: {
            OpenOutput(Run.target);
            return cairo_pdf_surface_create_for_stream(WriteToOutput, nullptr, f.width, f.height);
        }
        case PrintSvg:
            OpenOutput(Run.target);
            return cairo_svg_surface_create_for_stream(WriteToOutput, nullptr, f.width, f.height * pages);
        default:
            return cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(f.width * PngPixelsPerPoint),
                                              static_cast<int>(f.height * PngPixelsPerPoint));
    }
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
    if (!Comment.empty()) Run.title += "   " + TextUtf8(Comment);
    Run.title += "   " + std::to_string(solutions) + (solutions == 1 ? " solution" : " solutions");
    StartBands(PagesFormat);
    Run.surface = CreateSurface(PagesNeeded(solutions));
    Run.cr = cairo_create(Run.surface);
    CheckDrawing();
    if (kind == PrintPdf) {
        cairo_pdf_surface_set_metadata(Run.surface, CAIRO_PDF_METADATA_TITLE, TextUtf8(problemName).c_str());
        cairo_pdf_surface_set_metadata(Run.surface, CAIRO_PDF_METADATA_CREATOR, "quadr");
    }
    if (kind == PrintPng) cairo_scale(Run.cr, PngPixelsPerPoint, PngPixelsPerPoint);
    cairo_set_line_width(Run.cr, BoundaryWidth);
    cairo_set_line_cap(Run.cr, CAIRO_LINE_CAP_SQUARE);
    SelectFont(HeaderFontSize);
    BeginPage();
    BandEverySolution();
    FlushBand();
    if (Run.pageUsed) EndPage();
    cairo_destroy(Run.cr);
    Run.cr = nullptr;
    if (kind != PrintPng) {
        // The document is complete only when the surface is finished.
        cairo_surface_finish(Run.surface);
        CheckDrawing();
        CommitOutput();
    }
    cairo_surface_destroy(Run.surface);
    Run.surface = nullptr;
    return Run.page;
}
