// PDF, SVG and PNG pages laid out as a puzzle book's: the page layout, the drawing of
// boards, pieces and text with cairo (PDF, PNG) or as SVG text, and the files.
#include "print/pages.h"

#include "print/pages_internal.h"


int PngPixelsPerPoint = 2;
void (*PageRunFailed)(const FileError& error) = nullptr;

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

namespace pages {



// Ends the page run with the error: the program's handler ends the process (or shows
// it); without one, or should it return, the platform ends it with the error's line.
[[noreturn]] void PagesFailed(const FileError& error) {
    if (PageRunFailed != nullptr) PageRunFailed(error);
    PlatformExit(error.number, RunErrorLine(error).c_str());
    std::abort();  // the platform never returns
}

// Ends the page run when the step failed.
void Check(const FileError& error) {
    if (Failed(error)) PagesFailed(error);
}

// Ends the program for memory that has run out, the way an allocation does.
[[noreturn]] void OutOfMemory() {
    std::get_new_handler()();
    std::abort();  // the program's new handler never returns
}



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
    PagesFailed({status == CAIRO_STATUS_NO_MEMORY ? ErrNoMemory : ErrWrite,
                 "cannot draw " + name + ": cairo: " + cairo_status_to_string(status)});
}

// Stops with DrawingFailed when the context or its surface has failed.
void CheckDrawing() {
    if (Svg()) return;
    cairo_status_t status = Run.cr != nullptr ? cairo_status(Run.cr) : CAIRO_STATUS_SUCCESS;
    if (status == CAIRO_STATUS_SUCCESS && Run.surface != nullptr) status = cairo_surface_status(Run.surface);
    if (status != CAIRO_STATUS_SUCCESS) DrawingFailed(status);
}

// cairo's output goes into the print driver's output file; a write that fails is kept
// as the output's error, which ends the run when the document is committed.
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
        Check(OpenOutput(CurrentFileName()));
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
            Check(CommitOutput());
        }
    }
    ++Run.page;
    CheckDrawing();
}

// The PDF or SVG document's output: the target file, or standard output for "-".
void OpenPagesOutput() {
    if (Run.target == PagesToStandardOutput) OpenOutputStream(STDOUT_FILENO);
    else Check(OpenOutput(Run.target));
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
    if (!libraries.failure.empty()) PagesFailed({ErrWrite, "cannot draw " + CurrentFileName() + ": " + libraries.failure});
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
            Check(CommitOutput());
        }
        return;
    }
    while (!PendingPngs.empty()) WriteOldestPng();
    cairo_destroy(Run.cr);
    Run.cr = nullptr;
    if (Run.kind == PrintPdf) {
        cairo_surface_finish(Run.surface);
        CheckDrawing();
        Check(CommitOutput());
    }
    cairo_surface_destroy(Run.surface);
    Run.surface = nullptr;
}


}  // namespace pages

using namespace pages;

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

namespace pages {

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

}  // namespace pages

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
    // A problem without a file name of its own goes by its comment alone. The name is
    // the file's (UTF-8, as the file system has it), the comment screen text.
    Run.name = problemName == DefaultFileName ? "" : PrintableUtf8(problemName);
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

namespace pages {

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
        for (const GridFill& f : fills) {
            out.append("<path fill=\"").append(Hex(f.colour)).append("\" d=\"");
            AppendSvgSquares(out, f.squares, left, top, cell);
            out.append("\"/>");
        }
        out.append("<path class=\"b\" d=\"");
        AppendSvgLines(out, lines, left, top, cell);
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
        for (const auto& [c, r] : f.squares) pages::cairo_rectangle(cr, left + c * cell, top + r * cell, cell, cell);
        SetColour(f.colour);
        pages::cairo_fill(cr);
    }
    for (const auto& [c0, r0, c1, r1] : lines) {
        pages::cairo_move_to(cr, left + c0 * cell, top + r0 * cell);
        pages::cairo_line_to(cr, left + c1 * cell, top + r1 * cell);
    }
    pages::cairo_set_source_rgb(cr, 0, 0, 0);
    pages::cairo_stroke(cr);
    for (const GridLabel& l : labels) {
        SelectFont(Weight::Bold, labelSize(l.text));
        cairo_text_extents_t e;
        pages::cairo_text_extents(cr, l.text.c_str(), &e);
        const double x = left + (l.at[0] + 0.5) * cell, y = top + (l.at[1] + 0.5) * cell;
        pages::cairo_move_to(cr, x - e.x_bearing - e.width / 2, y - e.y_bearing - e.height / 2);
        const double v = WhiteLetter(l.fill) ? 1 : 0;
        pages::cairo_set_source_rgb(cr, v, v, v);
        pages::cairo_show_text(cr, l.text.c_str());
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

}  // namespace pages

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
