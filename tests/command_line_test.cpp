// A problem file named on the command line: the program starts exactly as if the file
// had been picked with Load or Bin in the file's folder, and a file that cannot be read
// ends the program as Load or Bin end it.
#include <gtest/gtest.h>

#include <dirent.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/fileio.h"
#include "tests/harness.h"

namespace {

// A fresh temporary directory, removed with everything in it at the end of the scope.
struct TempDir {
    std::string path = MakeTempDir();
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The program started in dir, with problemFile on its command line.
SessionOptions In(const std::string& dir, const std::string& problemFile = "") {
    SessionOptions o;
    o.dir = dir;
    o.problemFile = problemFile;
    return o;
}

// Every cell of the screen, character and attribute, and the cursor shape: two
// sessions that agree here look the same to the user.
std::string Cells(const Session& s) {
    std::string out;
    for (int row = 1; row <= ScreenRows; ++row)
        for (int col = 1; col <= ScreenCols; ++col) {
            out += static_cast<char>(s.Char(col, row));
            out += static_cast<char>(s.Attr(col, row));
        }
    out += std::to_string(s.CursorShape());
    return out;
}

// The keys that pick the named file from the list of files with the extension:
// the list shows them in directory order, starting on the first.
std::vector<Step> PickKeys(BiosKey command, const std::string& dir, const std::string& name, const char* extension) {
    std::vector<Step> keys = {command};
    DIR* d = opendir(dir.c_str());
    while (const dirent* e = readdir(d)) {
        const std::string entry = e->d_name;
        if (entry == name) break;
        if (HasExtension(entry, extension) && std::filesystem::is_regular_file(dir + "/" + entry))
            keys.emplace_back(Keys::Down);
    }
    closedir(d);
    keys.emplace_back(Keys::Enter);
    return keys;
}

// A text problem: comment, X prohibited, at most 4 pieces, a 5 x 4 rectangle.
const std::string FiveByFour = "Five by four\r\n~X :4\r\n.....\r\n.....\r\n.....\r\n.....\r\n";

TEST(CommandLine, ATextProblemStartsAsIfPickedWithLoadInItsFolder) {
    struct Case {
        const char* folder;  // within the temporary directory; "" for itself
        const char* file;    // the problem file's name in that folder
        bool absolute;       // named by its absolute path rather than relative to the directory
    };
    const Case cases[] = {
        {"", "five.pdt", false},
        {"", "FIVE.PDT", false},
        {"puzzles", "five.pdt", false},
        {"puzzles/more", "five.Pdt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + "/" + c.file);
        TempDir tmp;
        const std::string folder = c.folder[0] != '\0' ? tmp.path + "/" + c.folder : tmp.path;
        std::filesystem::create_directories(folder);
        // Other files around it, so that the list's remembered entry tells.
        Write(folder + "/another.pdt", ".....\r\n");
        Write(folder + "/" + c.file, FiveByFour);
        Write(folder + "/zigzag.pdt", "..\r\n ..\r\n");
        const std::string relative = c.folder[0] != '\0' ? std::string(c.folder) + "/" + c.file : c.file;

        Session picked(In(folder));
        picked.Send(PickKeys(Keys::Alt('l'), folder, c.file, ".pdt"));
        Session named(In(tmp.path, c.absolute ? folder + "/" + c.file : relative));
        ASSERT_FALSE(named.Exited()) << named.Console();
        EXPECT_EQ(Cells(named), Cells(picked));
        EXPECT_EQ(named.Text(9, 4, 8), std::string(c.file, 4) + "    ");

        // Load lists the file's folder and starts on the file.
        named.Press(Keys::Alt('l'));
        picked.Press(Keys::Alt('l'));
        EXPECT_EQ(Cells(named), Cells(picked));
        named.Press(Keys::Enter);

        // Save writes the file back where it was read.
        named.Press(Keys::Alt('s'));
        EXPECT_EQ(Read(folder + "/" + c.file).substr(0, 21), "Five by four\r\n~X :4\r\n");
        EXPECT_NE(Read(folder + "/" + c.file), FiveByFour);
        if (c.folder[0] != '\0') {
            EXPECT_FALSE(std::filesystem::exists(tmp.path + "/" + c.file));
        }
    }
}

// The same problem with other line ends: a file from a Unix editor (LF), one with CR alone
// and a mixed one load as the CR LF file does, named on the command line or picked with Load.
TEST(CommandLine, EveryLineEndLoadsTheSameProblem) {
    TempDir tmp;
    Write(tmp.path + "/five.pdt", FiveByFour);
    Session reference(In(tmp.path, "five.pdt"));
    ASSERT_FALSE(reference.Exited()) << reference.Console();
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"LF", "Five by four\n~X :4\n.....\n.....\n.....\n.....\n"},
        {"CR", "Five by four\r~X :4\r.....\r.....\r.....\r.....\r"},
        {"mixed", "Five by four\n~X :4\r\n.....\r.....\n.....\r\n....."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir other;
        Write(other.path + "/five.pdt", c.bytes);
        Session named(In(other.path, "five.pdt"));
        ASSERT_FALSE(named.Exited()) << named.Console();
        EXPECT_EQ(Cells(named), Cells(reference));
        Session picked(In(other.path));
        picked.Send(PickKeys(Keys::Alt('l'), other.path, "five.pdt", ".pdt"));
        EXPECT_EQ(Cells(picked), Cells(reference));
        // Saving writes CR LF whatever the file had.
        picked.Press(Keys::Alt('s'));
        EXPECT_EQ(Read(other.path + "/five.pdt").substr(0, 21), "Five by four\r\n~X :4\r\n");
    }
}

TEST(CommandLine, ABinFileStartsWithItsSolutionsAsIfPickedWithBin) {
    TempDir tmp;
    {
        // The first example's 389 solutions, printed as a BIN file (the search drops
        // keys that come while it runs).
        Session maker(In(tmp.path));
        maker.Send({Keys::Alt('d'), Keys::Alt('m')});
        maker.Send({Keys::Alt('p'), Keys::Down, Keys::Enter});
        ASSERT_FALSE(maker.Exited());
    }
    std::filesystem::rename(tmp.path + "/$quadr$.BIN", tmp.path + "/rect.BIN");
    std::filesystem::copy_file(tmp.path + "/rect.BIN", tmp.path + "/copy.bin");

    Session picked(In(tmp.path));
    picked.Send(PickKeys(Keys::Alt('b'), tmp.path, "rect.BIN", ".bin"));
    Session named(In(tmp.path, "rect.BIN"));
    ASSERT_FALSE(named.Exited()) << named.Console();
    EXPECT_EQ(Cells(named), Cells(picked));
    EXPECT_EQ(named.Text(9, 4, 8), "rect    ");
    EXPECT_EQ(named.Text(38, 7, 6), "   389");

    // The solutions are browsed alike, and Bin's list starts on the file.
    const BiosKey browsing[] = {Keys::Home, Keys::PgDn, Keys::PgDn, Keys::End, Keys::PgUp, Keys::Alt('b')};
    for (const BiosKey& key : browsing) {
        SCOPED_TRACE(key.scan);
        named.Press(key);
        picked.Press(key);
        EXPECT_EQ(Cells(named), Cells(picked));
    }
}

TEST(CommandLine, AFileThatCannotBeReadEndsTheProgramAsLoadAndBinEndIt) {
    std::string tall;
    for (int row = 0; row < 24; ++row) tall += ".\r\n";
    struct Case {
        const char* name;       // the name given; the file is made from what follows
        const char* contents;   // nullptr: no such file
        int code;               // the exit code
        const char* console;    // the console line
        bool pickable;          // Load or Bin can pick it, to compare
        const char* linkTo = nullptr;  // a symbolic link made in the file's place, pointing there
        const char* pickedConsole = nullptr;  // Load's console line where it differs (nullptr: the same)
    };
    const Case cases[] = {
        {"missing.pdt", nullptr, 2, "Runtime error 2: cannot open missing.pdt: No such file or directory", false},
        {"missing.BIN", nullptr, 2, "Runtime error 2: cannot open missing.BIN: No such file or directory", false},
        {"nofolder/x.pdt", nullptr, 3, "Runtime error 3: cannot open nofolder/x.pdt: No such file or directory", false},
        // Load ends on it without a word; named on the command line it is named.
        {"tall.pdt", tall.c_str(), 1, "quadr: tall.pdt: more than 23 shape lines", true, nullptr, ""},
        {"short.BIN", "\x05\x09", 100,
         "Runtime error 100: cannot read short.BIN: the file is shorter than its header says", true},
        // A name that cannot be followed counts as a path not found.
        {"loop.pdt", nullptr, 3, "Runtime error 3: cannot open loop.pdt: Too many levels of symbolic links", false,
         "loop.pdt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        if (c.contents != nullptr) Write(tmp.path + "/" + c.name, c.contents);
        if (c.linkTo != nullptr) std::filesystem::create_symlink(c.linkTo, tmp.path + "/" + c.name);
        Session named(In(tmp.path, c.name));
        EXPECT_TRUE(named.Exited());
        EXPECT_EQ(named.ExitCode(), c.code);
        EXPECT_EQ(named.Console(), c.console);
        if (!c.pickable) continue;
        const bool pdt = HasExtension(c.name, ".pdt");
        Session picked(In(tmp.path));
        picked.Send({Keys::Alt(pdt ? 'l' : 'b'), Keys::Enter});
        EXPECT_TRUE(picked.Exited());
        EXPECT_EQ(picked.ExitCode(), named.ExitCode());
        EXPECT_EQ(picked.Console(), c.pickedConsole != nullptr ? c.pickedConsole : named.Console());
    }
}

}  // namespace
