// The PDF, SVG and PNG pages: the colour at the centre of every cell of every solution
// in the PNG images, placed by the band and page arithmetic; the PDF's pages as
// pdfinfo reads them; the SVG's groups as an XML reader sees them; the faults.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/params.h"
#include "print/driver.h"
#include "print/pages.h"
#include "print/print.h"
#include "print/settings.h"
#include "tests/harness.h"
#include "tests/png_image.h"
#include "tests/solver_fixture.h"

namespace {

using namespace fixture;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The standard output of a command and its exit status.
std::pair<std::string, int> RunCommand(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return {"", -1};
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    return {out, pclose(p)};
}

// The words of a text, one space between them.
std::string Words(const std::string& text) {
    std::istringstream in(text);
    std::string word, out;
    while (in >> word) out += (out.empty() ? "" : " ") + word;
    return out;
}

// The value of a field of pdfinfo's report.
std::string InfoField(const std::string& info, const std::string& field) {
    const size_t at = info.find(field + ":");
    if (at == std::string::npos) return "";
    const size_t from = info.find_first_not_of(' ', at + field.size() + 1);
    return info.substr(from, info.find('\n', from) - from);
}

// A problem and how its solutions lie on the page of the given size.
struct LayoutCase {
    const char* name;
    ProblemRecord record;
    uint8_t numLimit;    // pieces placed: fewer than the squares need gives partial covers
    int stopAfter;       // solutions kept (0: all)
    uint8_t pageWidth;   // tenths of an inch
    uint8_t pageLength;
    int columns, firstRows, rows, pages;
};

// Slots are a number line (11 points), the board (9 points a cell) and a gap of 14
// below, 3 more where a note names the pieces left out; columns have gaps of 18.
// Example 122 is 5 wide and 8 high: slots of 45 x 97; its 5 solutions make a row of
// 5 columns, where 7 would fit. The 5 x 5 square with 4 pieces
// leaves 5 squares free (slots of 45 x 70) and names none of the 8 pieces it leaves
// out. Example 87 (6 x 8) places 9 of the 12 pieces, so a note below each board names
// the three left out ("without W N U" at most, 49 points): slots of 54 x 100. The
// default area (468 x 741.6 points) less the header's 27 and the footer's 18 holds 7
// rows of 97 or 100; page 1 gives 106 of them to the problem (its text and pieces 90,
// a gap of 16). The narrow page, 3.5 inches wide (252 points), holds 4 columns of 45;
// 2.5 inches long (180), one row and none below the problem; 4 inches long (288), 3
// rows and 2 on page 1.
ProblemRecord Square5() { return Record("04 04 00 00 04", "five by five", "F8 F8 F8 F8 F8"); }
const LayoutCase LayoutCases[] = {
    {"example 122, one row of five", Entry122(), 12, 0, 65, 103, 5, 6, 7, 1},
    {"example 122, one row a page", Entry122(), 12, 0, 35, 25, 4, 0, 1, 3},
    {"partial covers, three rows a page", Square5(), 4, 12, 35, 40, 4, 2, 3, 2},
    {"example 87, left out pieces named", Entry87(), 12, 40, 65, 103, 6, 6, 7, 2},
};

class Pages : public SolverTest {
  protected:
    void SetUp() override {
        SolverTest::SetUp();
        dir = MakeTempDir();
        PrintSettings = DefaultSettings;
        Comment.clear();
    }
    void TearDown() override {
        FreeSolutions();
        PrintSettings = DefaultSettings;
        PngPixelsPerPoint = 2;
        std::filesystem::remove_all(dir);
        SolverTest::TearDown();
    }
    // The case's problem solved, its page size set.
    void Prepare(const LayoutCase& c) {
        Load(c.record);
        NumLimit = c.numLimit;
        int found = 0;
        static int stopAfter;
        stopAfter = c.stopAfter;
        static int* counter;
        counter = &found;
        MakeRequest request;
        if (c.stopAfter > 0) request.afterCovering = [] { return ++*counter < stopAfter; };
        Solve(nullptr, request);
        PrintSettings.pageWidth = c.pageWidth;
        PrintSettings.pageLength = c.pageLength;
    }
    std::string dir;
};

using testpng::Describe;
using testpng::Image;

// The colour a cell code is drawn in: its piece's, or white for an uncovered square.
PieceColour ColourOf(uint8_t code) {
    const char* letter = std::strchr(PieceLetters, code);
    return code != Free && code != Outside && letter != nullptr ? PieceColours[letter - PieceLetters] : EmptyColour;
}

TEST_F(Pages, PngCellCentresHoldTheColourOfThePieceThere) {
    for (const LayoutCase& c : LayoutCases) {
        SCOPED_TRACE(c.name);
        Prepare(c);
        const int solutions = SolutionCount;
        ASSERT_GT(solutions, 0);
        const std::string prefix = dir + "/P";
        EXPECT_EQ(PrintPages(PrintPng, prefix, "P"), static_cast<uint32_t>(c.pages));
        const PageLayoutRecord layout = PageLayout(PrintSettings, static_cast<uint32_t>(solutions));
        EXPECT_EQ(layout.columns, c.columns);
        EXPECT_EQ(layout.firstRows, c.firstRows);
        EXPECT_EQ(layout.rows, c.rows);
        EXPECT_EQ(layout.pages, static_cast<uint32_t>(c.pages));
        EXPECT_TRUE(std::filesystem::exists(PngPageName(prefix, static_cast<uint32_t>(c.pages))));
        EXPECT_FALSE(std::filesystem::exists(PngPageName(prefix, static_cast<uint32_t>(c.pages + 1))));
        const double unit = PointsPerCell * PngPixelsPerPoint;
        int n = 0;
        int uncovered = 0;
        for (const SolutionNode* node = SolutionList.head; node != nullptr; node = node->next, ++n) {
            DecodeSolution(node->words, PiecesPerSolution);
            PaintSolution();
            const BoardPlaceRecord place = BoardPlace(layout, static_cast<uint32_t>(n));
            const Image image(PngPageName(prefix, place.page + 1));
            ASSERT_TRUE(image.Ok());
            for (int k = 0; k < BoxRows(); ++k)
                for (int col = 0; col < BoxCols(); ++col) {
                    const uint8_t code = Board[BoxPosition(k, col)];
                    uncovered += code == Free;
                    const double px = place.left * PngPixelsPerPoint + (col + 0.5) * unit;
                    const double py = place.top * PngPixelsPerPoint + (k + 0.5) * unit;
                    EXPECT_EQ(Describe(image.At(px, py)), Describe(ColourOf(code)))
                        << "solution " << n + 1 << " row " << k << " column " << col;
                }
        }
        EXPECT_EQ(n, solutions);
        if (c.numLimit < 12) {
            EXPECT_GT(uncovered, 0);
        }
        std::filesystem::remove_all(dir);
        std::filesystem::create_directory(dir);
        FreeSolutions();
    }
}

TEST_F(Pages, TwelveColoursDifferInGreyAndFromWhite) {
    // Luminance in steps of at least 4 out of 100 between any two pieces, and each at
    // least 10 below white.
    std::vector<double> grey;
    for (const PieceColour& c : PieceColours) {
        auto lin = [](uint8_t v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        const double y = 0.2126 * lin(c.red) + 0.7152 * lin(c.green) + 0.0722 * lin(c.blue);
        grey.push_back(116 * std::cbrt(y) - 16);
    }
    for (size_t i = 0; i < grey.size(); ++i) {
        EXPECT_LT(grey[i], 90) << PieceLetters[i];
        for (size_t j = 0; j < i; ++j) EXPECT_GE(std::abs(grey[i] - grey[j]), 4) << PieceLetters[i] << PieceLetters[j];
    }
}

TEST_F(Pages, AnyTwoColoursDifferClearlyAlsoForColourBlindReaders) {
    // The smallest CIEDE2000 difference between two pieces, and between a piece and
    // white, for normal vision and simulated deuteranopia and protanopia.
    constexpr double Clear = 12;
    std::string command = "python3 " + std::string(QUADR_SOURCE_DIR) + "/tools/palette.py";
    for (const PieceColour& c : PieceColours) {
        char hex[16];
        std::snprintf(hex, sizeof hex, " '#%02x%02x%02x'", c.red, c.green, c.blue);
        command += hex;
    }
    const auto [report, status] = RunCommand(command);
    ASSERT_EQ(status, 0) << report;
    for (const std::string vision : {"normal", "deutan", "protan"}) {
        const size_t at = report.find(vision + " ");
        ASSERT_NE(at, std::string::npos) << report;
        double smallest = 0, white = 0;
        ASSERT_EQ(std::sscanf(report.c_str() + at + vision.size(), " smallest %lf (%*[^)]) from white %lf", &smallest,
                              &white),
                  2)
            << report;
        EXPECT_GE(smallest, Clear) << vision << "\n" << report;
        EXPECT_GE(white, Clear) << vision << "\n" << report;
    }
}

// The letters of the allowed pieces that the solution on the board leaves out, a
// space between them.
std::string LeftOut() {
    std::string text;
    for (const char letter : MissingPieces()) {
        if (ProhibitedLetters.find(letter) != std::string::npos) continue;
        if (!text.empty()) text += ' ';
        text += letter;
    }
    return text;
}

// What the pages write beside each stored solution: its number above it and, when
// solutions place fewer pieces than are allowed and leave out no more than they place,
// a note of the letters left out below it.
std::vector<std::array<std::string, 2>> Captions() {
    std::vector<std::array<std::string, 2>> captions;
    int n = 0;
    const bool named = AllowedCount > PiecesPerSolution && AllowedCount - PiecesPerSolution <= PiecesPerSolution;
    for (const SolutionNode* node = SolutionList.head; node != nullptr; node = node->next) {
        DecodeSolution(node->words, PiecesPerSolution);
        captions.push_back({std::to_string(++n), named ? "without " + LeftOut() : ""});
    }
    return captions;
}

TEST_F(Pages, PdfPagesCarryHeaderFooterAndCaptions) {
    for (const LayoutCase& c : LayoutCases) {
        SCOPED_TRACE(c.name);
        Prepare(c);
        Comment = "a & b";
        const std::string file = dir + "/E.pdf";
        EXPECT_EQ(PrintPages(PrintPdf, file, "E"), static_cast<uint32_t>(c.pages));
        const auto [info, status] = RunCommand("pdfinfo " + file);
        EXPECT_EQ(status, 0) << info;
        const std::string counts = std::to_string(SolutionCount) + " solutions";
        EXPECT_EQ(InfoField(info, "Pages"), std::to_string(c.pages)) << info;
        EXPECT_EQ(InfoField(info, "Title"), "E \u2014 a & b \u2014 " + counts) << info;
        EXPECT_EQ(InfoField(info, "Page size"), "595.276 x 792 pts") << info;
        const std::vector<std::array<std::string, 2>> captions = Captions();
        const PageLayoutRecord layout = PageLayout(PrintSettings, static_cast<uint32_t>(SolutionCount));
        size_t next = 0;
        for (int page = 1; page <= c.pages; ++page) {
            SCOPED_TRACE("page " + std::to_string(page));
            // Every page: the header's name, comment and counts on its first line, "page
            // N of M" on its last; page 1 also the problem and what was found.
            const std::string p = std::to_string(page);
            const auto [text, textStatus] = RunCommand("pdftotext -layout -f " + p + " -l " + p + " " + file + " -");
            EXPECT_EQ(textStatus, 0);
            std::vector<std::string> lines;
            std::istringstream in(text);
            for (std::string line; std::getline(in, line);)
                if (!Words(line).empty()) lines.push_back(Words(line));
            ASSERT_GE(lines.size(), 2u) << text;
            // (pdftotext may join "a & b" in a proportional font: compared without spaces)
            std::string header = lines.front();
            std::erase(header, ' ');
            EXPECT_EQ(header, "Ea&b" + std::to_string(SolutionCount) + "solutions") << text;
            EXPECT_EQ(lines.back(), "page " + p + " of " + std::to_string(c.pages)) << text;
            if (page == 1) {
                EXPECT_NE(text.find("Found: " + counts), std::string::npos) << text;
                EXPECT_NE(text.find("Shape: " + std::to_string(ShapeBox.squareCount) + " squares"), std::string::npos);
                // The allowed pieces' names under their drawings, in table order.
                std::string allowed;
                for (const char letter : std::string(PieceLetters)) {
                    if (ProhibitedLetters.find(letter) != std::string::npos) continue;
                    if (!allowed.empty()) allowed += ' ';
                    allowed += letter;
                }
                EXPECT_NE(std::find(lines.begin(), lines.end(), allowed), lines.end()) << allowed << "\n" << text;
            }
            // The numbers of the page's solutions in order, after the problem on page 1,
            // and their notes in order.
            const std::string words = " " + Words(text.substr(page == 1 ? text.find("Found:") : 0)) + " ";
            size_t number = 0, note = 0;
            for (; next < captions.size() && BoardPlace(layout, static_cast<uint32_t>(next)).page + 1 ==
                                                  static_cast<uint32_t>(page);
                 ++next) {
                number = words.find(" " + captions[next][0] + " ", number);
                EXPECT_NE(number, std::string::npos) << captions[next][0] << "\n" << text;
                if (number == std::string::npos) number = 0;
                if (captions[next][1].empty()) continue;
                note = words.find(" " + captions[next][1] + " ", note);
                EXPECT_NE(note, std::string::npos) << captions[next][1] << "\n" << text;
                if (note == std::string::npos) note = 0;
            }
            EXPECT_EQ(words.find("without") != std::string::npos, !captions.front()[1].empty()) << text;
        }
        EXPECT_EQ(next, captions.size());
        FreeSolutions();
    }
}

TEST_F(Pages, BoardsLieInTheAreaInAGridCentredOnThePage) {
    constexpr double Millimetre = 72 / 25.4;
    for (const LayoutCase& c : LayoutCases) {
        SCOPED_TRACE(c.name);
        Prepare(c);
        const PageLayoutRecord l = PageLayout(PrintSettings, static_cast<uint32_t>(SolutionCount));
        const PageFrameRecord& f = l.frame;
        std::vector<double> lowest(l.pages, f.width), highest(l.pages, 0);
        std::vector<std::array<double, 3>> boards;  // page, left, top
        for (uint32_t n = 0; n < static_cast<uint32_t>(SolutionCount); ++n) {
            const BoardPlaceRecord b = BoardPlace(l, n);
            ASSERT_LT(b.page, l.pages);
            // Inside the area, below the header and above the footer; page 1's below
            // the problem.
            EXPECT_GE(b.left, f.left);
            EXPECT_LE(b.left + l.boardWidth, f.left + f.areaWidth);
            EXPECT_GE(b.top, f.top + (b.page == 0 ? l.firstTop - f.top : 27.0));
            EXPECT_LE(b.top + l.boardHeight, f.top + f.areaHeight - 18);
            lowest[b.page] = std::min(lowest[b.page], b.left);
            highest[b.page] = std::max(highest[b.page], b.left + l.boardWidth);
            for (const auto& [page, left, top] : boards) {
                if (page != b.page) continue;
                EXPECT_TRUE(std::abs(left - b.left) >= l.boardWidth || std::abs(top - b.top) >= l.boardHeight)
                    << "solution " << n + 1 << " overlaps another";
            }
            boards.push_back({static_cast<double>(b.page), b.left, b.top});
        }
        // A page's first row is full when there are solutions enough: its margins left
        // and right are equal.
        for (uint32_t page = 0; page < l.pages; ++page) {
            const uint32_t first = page == 0 ? 0 : static_cast<uint32_t>(l.firstRows * l.columns) +
                                                       (page - 1) * static_cast<uint32_t>(l.rows * l.columns);
            if (first + static_cast<uint32_t>(l.columns) > static_cast<uint32_t>(SolutionCount)) continue;
            EXPECT_NEAR(lowest[page], f.width - highest[page], Millimetre) << "page " << page + 1;
        }
        FreeSolutions();
    }
}

TEST_F(Pages, SvgPagesAreFilesOfTheirOwnWithOneGroupPerSolutionInOrder) {
    const LayoutCase& c = LayoutCases[1];
    Prepare(c);
    Comment = "<&>\"";
    const std::string prefix = dir + "/E";
    EXPECT_EQ(PrintPages(PrintSvg, prefix, "E"), 3u);
    EXPECT_FALSE(std::filesystem::exists(PagePartName(PrintSvg, prefix, 4)));
    const PageLayoutRecord layout = PageLayout(PrintSettings, static_cast<uint32_t>(SolutionCount));
    int n = 0;
    for (uint32_t page = 1; page <= 3; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const std::string file = PagePartName(PrintSvg, prefix, page);
        const auto [out, status] = RunCommand("xmllint --noout " + file + " 2>&1");
        EXPECT_EQ(status, 0) << out;
        // Page-sized, its title naming the page, its solutions' groups in order, each
        // with its number.
        const std::string svg = ReadAll(file);
        EXPECT_NE(svg.find("width=\"595.276pt\" height=\"792pt\""), std::string::npos);
        EXPECT_NE(svg.find("<title>E \u2014 &lt;&amp;&gt;&quot; \u2014 page " + std::to_string(page) + " of 3</title>"),
                  std::string::npos);
        const auto [ids, idStatus] =
            RunCommand("xmllint --xpath \"//*[local-name()='g'][starts-with(@id,'solution-')]/@id\" " + file);
        std::string expected;
        const auto [numbers, numberStatus] = RunCommand(
            "xmllint --xpath \"//*[local-name()='g'][starts-with(@id,'solution-')]/*[local-name()='text']\" " + file);
        size_t at = 0;
        for (; n < SolutionCount && BoardPlace(layout, static_cast<uint32_t>(n)).page + 1 == page; ++n) {
            expected += " id=\"solution-" + std::to_string(n + 1) + "\"\n";
            std::string tspan = std::to_string(n + 1);
            tspan.insert(0, 1, '>').append("</tspan>");
            at = numbers.find(tspan, at);
            EXPECT_NE(at, std::string::npos) << n + 1 << "\n" << numbers;
        }
        EXPECT_EQ(ids, expected);
        // Page 1: the allowed pieces drawn in their colours, in table order, before the
        // first solution.
        if (page == 1) {
            std::string expectedFills, fills;
            for (int p = 0; p < PieceCount; ++p)
                if (ProhibitedLetters.find(PieceLetters[p]) == std::string::npos) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", PieceColours[p].red, PieceColours[p].green,
                                  PieceColours[p].blue);
                    expectedFills += hex;
                }
            const size_t end = std::min(svg.find("<g id=\"solution-"), svg.find("<defs>"));
            for (size_t path = svg.find("<path fill=\"#"); path < end; path = svg.find("<path fill=\"#", path + 1))
                if (svg.compare(path + 12, 7, "#ffffff") != 0) fills += svg.substr(path + 12, 7);
            EXPECT_EQ(fills, expectedFills);
        }
        // Every stamp a page uses is defined in that page's file.
        for (size_t use = svg.find("xlink:href=\"#"); use != std::string::npos; use = svg.find("xlink:href=\"#", use + 1)) {
            const size_t from = use + 13;
            const std::string id = svg.substr(from, svg.find('"', from) - from);
            EXPECT_NE(svg.find("<g id=\"" + id + "\">"), std::string::npos) << id;
        }
        const auto [rendered, renderStatus] = RunCommand("rsvg-convert -f png -o " + dir + "/r.png " + file + " 2>&1");
        EXPECT_EQ(renderStatus, 0) << rendered;
    }
    EXPECT_EQ(n, SolutionCount);
}

TEST_F(Pages, LettersGoInsideThePiecesWhenAsked) {
    Prepare(LayoutCases[0]);
    for (const bool letters : {false, true}) {
        SCOPED_TRACE(letters);
        PageLetters = letters;
        const std::string prefix = dir + (letters ? "/L" : "/N");
        EXPECT_EQ(PrintPages(PrintSvg, prefix, "E"), 1u);
        PageLetters = false;
        // The stamps' letters, each the letter of the piece whose colour it lies on.
        const std::string svg = ReadAll(PagePartName(PrintSvg, prefix, 1));
        int found = 0;
        for (size_t at = svg.find("<defs><g id="); at != std::string::npos; at = svg.find("<defs><g id=", at + 1)) {
            const std::string stamp = svg.substr(at, svg.find("</g></defs>", at) - at);
            const size_t fill = stamp.find("fill=\"#") + 6;
            const std::string colour = stamp.substr(fill, 7);
            const size_t text = stamp.find("<text class=\"c\"");
            if (colour == "#ffffff") continue;
            ASSERT_EQ(text != std::string::npos, letters) << stamp;
            if (!letters) continue;
            const size_t close = stamp.find('>', text) + 1;
            const char letter = stamp[close];
            const int p = PieceIndexOf(letter);
            ASSERT_GE(p, 0) << stamp;
            char hex[8];
            std::snprintf(hex, sizeof hex, "#%02x%02x%02x", PieceColours[p].red, PieceColours[p].green,
                          PieceColours[p].blue);
            EXPECT_EQ(colour, hex) << letter;
            ++found;
        }
        if (letters) {
            EXPECT_GT(found, 0);
        }
    }
}

TEST_F(Pages, AProblemWithoutANameGoesByItsComment) {
    Prepare(LayoutCases[0]);
    for (const auto& [comment, header] : {std::pair<const char*, const char*>{"TRAVEL", "TRAVEL"},
                                          {"", "Untitled problem"}}) {
        SCOPED_TRACE(comment);
        Comment = comment;
        const std::string file = dir + "/U.pdf";
        PrintPages(PrintPdf, file, DefaultFileName);
        const auto [text, status] = RunCommand("pdftotext -layout -l 1 " + file + " -");
        EXPECT_EQ(Words(text.substr(0, text.find('\n'))), std::string(header) + " " + std::to_string(SolutionCount) +
                                                               " solutions");
    }
}

TEST_F(Pages, PageSizeFitsA4AndLetter) {
    // The default area lies on the width of A4 and the length of Letter; a larger one
    // grows the page with margins of 1/4 inch.
    PrintSettingsRecord s = DefaultSettings;
    PageFrameRecord f = PageFrame(s);
    EXPECT_NEAR(f.width, 595.276, 0.001);
    EXPECT_EQ(f.height, 792);
    EXPECT_EQ(f.left, 63);
    EXPECT_EQ(f.top, 25);
    s.pageWidth = 100;
    s.pageLength = 200;
    f = PageFrame(s);
    EXPECT_EQ(f.width, 720 + 36);
    EXPECT_EQ(f.height, 1440 + 36);
    EXPECT_EQ(f.left, 18);
    EXPECT_EQ(f.top, 18);
}

TEST_F(Pages, AnAreaOfNoSizeStillPrintsEverySolution) {
    // Settings of width and length 0: one board a page after page 1's problem.
    Prepare(LayoutCases[0]);
    PrintSettings.pageWidth = 0;
    PrintSettings.pageLength = 0;
    const PageLayoutRecord l = PageLayout(PrintSettings, static_cast<uint32_t>(SolutionCount));
    EXPECT_EQ(l.columns, 1);
    EXPECT_EQ(l.rows, 1);
    EXPECT_EQ(l.firstRows, 0);
    const uint32_t pages = static_cast<uint32_t>(SolutionCount) + 1;
    EXPECT_EQ(PrintPages(PrintPdf, dir + "/Z.pdf", "Z"), pages);
    for (uint32_t n = 0; n < static_cast<uint32_t>(SolutionCount); ++n) EXPECT_EQ(BoardPlace(l, n).page, n + 1);
    const auto [info, status] = RunCommand("pdfinfo " + dir + "/Z.pdf");
    EXPECT_EQ(InfoField(info, "Pages"), std::to_string(pages)) << info;
}

TEST_F(Pages, NoSolutionNoFile) {
    FreeSolutions();
    EXPECT_EQ(PrintPages(PrintPdf, dir + "/E.pdf", "E"), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(Pages, AWriteThatFailsIsARunTimeErrorAndLeavesNoFile) {
    Prepare(LayoutCases[0]);
    for (const uint8_t kind : {PrintPdf, PrintSvg, PrintPng}) {
        SCOPED_TRACE(kind);
        const std::string target = PageFileName(kind, dir + "/E");
        const std::string old = kind == PrintPdf ? target : PagePartName(kind, target, 1);
        { std::ofstream(old) << "old"; }
        auto printOnAFullDisk = [&] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit;
            limit.rlim_cur = limit.rlim_max = 1024;
            setrlimit(RLIMIT_FSIZE, &limit);
            PrintPages(kind, target, "E");
        };
        EXPECT_EXIT(printOnAFullDisk(), ::testing::ExitedWithCode(101), "Runtime error 101");
        EXPECT_EQ(ReadAll(old), "old");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
        std::filesystem::remove(old);
    }
}

TEST_F(Pages, ALibraryFailureNamesItAndLeavesNoFile) {
    Prepare(LayoutCases[0]);
    // An image far larger than cairo draws.
    EXPECT_EXIT(
        {
            PngPixelsPerPoint = 100;
            PrintPages(PrintPng, dir + "/E", "E");
        },
        ::testing::ExitedWithCode(101), "Runtime error 101: cannot draw .*E-1.png: cairo: ");
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

}  // namespace
