// The page run in progress, shared by the page files: what is being drawn and where,
// the document and its pages begun and ended, and how a run that cannot go on ends.
#pragma once

#include <cstdint>
#include <string>

#include "files/fileio.h"
#include "print/pages.h"
#include "print/pages_drawing.h"

namespace pages {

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
    void (*drawProblem)();     // page 1's problem block: of the stored solutions or of a grid
};
extern PageRunRecord Run;

// Ends the page run with the error: the program's handler ends the process (or shows
// it); without one, or should it return, the platform ends it with the error's line.
[[noreturn]] void PagesFailed(const FileError& error);
// Ends the page run when the step failed.
void Check(const FileError& error);
// Ends the program for memory that has run out, the way an allocation does.
[[noreturn]] void OutOfMemory();
// A failure of the drawing library: the unfinished file dropped, a run-time error
// that names the library's reason.
[[noreturn]] void DrawingFailed(cairo_status_t status);
// Stops with DrawingFailed when the context or its surface has failed.
void CheckDrawing();

// Whether the run writes SVG; whether its SVG pages go as one document into standard
// output, a FIFO or a device rather than into files of their own.
bool Svg();
bool Streamed();
// The file being drawn into, for a message.
std::string CurrentFileName();

// The document begun (the PDF surface on the output file, the streamed SVG's
// opening, or the PNG page image) and completed; a page begun (with its header,
// footer and on page 1 the problem) and done.
void BeginDocument();
void EndDocument();
void BeginPage();
void EndPage();

}  // namespace pages
