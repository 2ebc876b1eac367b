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
    int perBand, bandsPerPage, pages;
};

// Example 122 is 5 wide and 8 high, 4 pieces: slots of 8 cells, bands of 11 lines.
// The 5 x 5 square with 4 pieces leaves 5 squares free: slots of 8, bands of 8 lines.
// A page 3.5 inches wide has 28 cells: 3 slots; 2.5 inches long has 20 - 3 title
// lines: one band of 11; 4 inches long has 32 - 3: three bands of 8.
ProblemRecord Square5() { return Record("04 04 00 00 04", "five by five", "F8 F8 F8 F8 F8"); }
const LayoutCase LayoutCases[] = {
    {"example 122, default page", Entry122(), 12, 0, 65, 103, 6, 7, 1},
    {"example 122, one band a page", Entry122(), 12, 0, 35, 25, 3, 1, 2},
    {"partial covers, three bands a page", Square5(), 4, 12, 35, 40, 3, 3, 2},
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

// The sRGB colour of a pixel of a PNG image.
struct Image {
    cairo_surface_t* surface;
    explicit Image(const std::string& path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Image() { cairo_surface_destroy(surface); }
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

std::string Describe(const PieceColour& c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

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
        EXPECT_EQ(SolutionsPerBand(), c.perBand);
        EXPECT_EQ(BandsPerPage(), c.bandsPerPage);
        EXPECT_TRUE(std::filesystem::exists(PngPageName(prefix, static_cast<uint32_t>(c.pages))));
        EXPECT_FALSE(std::filesystem::exists(PngPageName(prefix, static_cast<uint32_t>(c.pages + 1))));
        const PageFrameRecord frame = PageFrame(PrintSettings);
        const int slot = PrintJob.slotWidth, band = PrintJob.bandLines;
        const double unit = PointsPerCell * PngPixelsPerPoint;
        int n = 0;
        int uncovered = 0;
        for (const SolutionNode* node = SolutionList.head; node != nullptr; node = node->next, ++n) {
            DecodeSolution(node->words, PiecesPerSolution);
            PaintSolution();
            const int bandNumber = n / c.perBand, page = bandNumber / c.bandsPerPage;
            const Image image(PngPageName(prefix, static_cast<uint32_t>(page + 1)));
            ASSERT_TRUE(image.Ok());
            const int x = n % c.perBand * slot, line = bandNumber % c.bandsPerPage * band;
            for (int k = 0; k < BoxRows(); ++k)
                for (int col = 0; col < BoxCols(); ++col) {
                    const uint8_t code = Board[BoxPosition(k, col)];
                    uncovered += code == Free;
                    const double px = frame.left * PngPixelsPerPoint + (x + col + 0.5) * unit;
                    const double py = frame.top * PngPixelsPerPoint + (TitleLines + line + HeaderLines + k + 0.5) * unit;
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

TEST_F(Pages, PdfHasThePagesOfTheArithmeticAndOpens) {
    for (const LayoutCase& c : LayoutCases) {
        SCOPED_TRACE(c.name);
        Prepare(c);
        Comment = "a & b";
        const std::string file = dir + "/E.pdf";
        EXPECT_EQ(PrintPages(PrintPdf, file, "E"), static_cast<uint32_t>(c.pages));
        const auto [info, status] = RunCommand("pdfinfo " + file);
        EXPECT_EQ(status, 0) << info;
        const std::string title = "E   a & b   " + std::to_string(SolutionCount) + " solutions";
        EXPECT_EQ(InfoField(info, "Pages"), std::to_string(c.pages)) << info;
        EXPECT_EQ(InfoField(info, "Title"), title) << info;
        // The first line of page 1 names the problem, its comment and the count.
        const auto [text, textStatus] = RunCommand("pdftotext -layout -l 1 " + file + " -");
        EXPECT_EQ(Words(text.substr(0, text.find('\n'))), Words(title)) << text;
        FreeSolutions();
    }
}

TEST_F(Pages, SvgIsWellFormedWithOneGroupPerSolutionInOrder) {
    const LayoutCase& c = LayoutCases[2];
    Prepare(c);
    Comment = "<&>";
    const std::string file = dir + "/E.svg";
    EXPECT_EQ(PrintPages(PrintSvg, file, "E"), 2u);
    const auto [out, status] = RunCommand("xmllint --noout " + file + " 2>&1");
    EXPECT_EQ(status, 0) << out;
    // The groups' ids, in the file's order, each followed by its header text.
    const auto [ids, idStatus] =
        RunCommand("xmllint --xpath \"//*[local-name()='g'][starts-with(@id,'solution-')]/@id\" " + file);
    std::string expected;
    for (int i = 1; i <= SolutionCount; ++i) expected += " id=\"solution-" + std::to_string(i) + "\"\n";
    EXPECT_EQ(ids, expected);
    const std::string svg = ReadAll(file);
    for (int i = 1; i <= SolutionCount; ++i) {
        const size_t group = svg.find("<g id=\"solution-" + std::to_string(i) + "\">");
        ASSERT_NE(group, std::string::npos);
        const size_t header = svg.find("<text", group);
        EXPECT_NE(svg.find(HeaderText(static_cast<uint16_t>(i), "") , header), std::string::npos);
    }
    // Two pages stacked: twice the page's length.
    EXPECT_NE(svg.find("height=\"" + std::to_string(2 * 792) + "pt\""), std::string::npos);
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
        const std::string old = kind == PrintPng ? PngPageName(target, 1) : target;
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
