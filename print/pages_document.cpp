// A page run: the document and its pages begun and ended in PDF, SVG or PNG, and how
// a run that cannot go on ends.
#include "print/pages_document.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

#include "print/driver.h"
#include "print/pages_colours.h"
#include "print/pages_content.h"
#include "print/pages_drawing.h"
#include "print/pages_png.h"
#include "print/pages_stamps.h"
#include "print/pages_style.h"
#include "print/pages_text.h"
#include "print/print.h"
#include "screen/platform.h"
#include "solver/engine.h"

namespace pages {

namespace {

// cairo's output goes into the print driver's output file; a write that fails is kept
// as the output's error, which ends the run when the document is committed.
cairo_status_t WriteToOutput(void*, const unsigned char* data, unsigned int length) {
    OutputBytes(data, length);
    return CAIRO_STATUS_SUCCESS;
}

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

// The PDF or SVG document's output: the target file, or standard output for "-".
void OpenPagesOutput() {
    if (Run.target == PagesToStandardOutput) OpenOutputStream(STDOUT_FILENO);
    else Check(OpenOutput(Run.target));
}

}  // namespace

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

bool Streamed() { return Run.streamed; }

namespace {

// The drawing library does not survive every allocation that fails while it draws
// text (a glyph's mask left null is used anyway), so a page is begun only when this
// much address space is still free; otherwise the run ends as out of memory first.
constexpr size_t DrawingHeadroom = size_t{4} << 20;

void EnsureDrawingHeadroom() {
    void* room = mmap(nullptr, DrawingHeadroom, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED) OutOfMemory();
    munmap(room, DrawingHeadroom);
}

}  // namespace

// A page begins: an SVG page opened, a PNG page painted white (PDF pages are white
// already), then the header and footer and on page 1 the problem.
void BeginPage() {
    if (!Svg()) EnsureDrawingHeadroom();
    if (Svg()) BeginSvgPage();
    if (Run.kind == PrintPng) {
        SetColour(EmptyColour);
        cairo_paint(Run.cr);
    }
    DrawHeaderAndFooter();
    if (Run.page == 0) Run.drawProblem();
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
    WritePendingPngs();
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
