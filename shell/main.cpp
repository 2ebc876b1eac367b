// The interactive program. Started without arguments it shows the empty problem;
// with a problem file named it starts with that problem loaded. --help and --version
// print and end without touching the terminal.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/fileio.h"
#include "print/settings.h"
#include "shell/shell.h"

namespace {

// The exit code of a command line the program cannot use (EX_USAGE of sysexits.h),
// apart from the run-time error numbers 2, 3 and 5 of a file that cannot be read.
constexpr int ExitUsage = 64;

constexpr const char* Usage =
    "usage: quadr [FILE.pdt | FILE.BIN]\n"
    "       quadr --help | --version\n"
    "Covers shapes with the twelve pentominoes on a full-screen text screen of\n"
    "80 x 25 cells.\n"
    "  FILE.pdt   start with this text problem loaded, as Alt-L loads it\n"
    "  FILE.BIN   start with this problem and its solutions loaded, as Alt-B loads it\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "It works in the folder of the file named, else in the current directory.\n"
    "The keys, files and exit codes are in the manual page: man quadr\n";

// Ends with a message on stderr and the usage exit code; the argument named in it is
// shown with its control characters escaped.
[[noreturn]] void UsageError(const std::string& message) {
    std::fprintf(stderr, "quadr: %s\nTry 'quadr --help' for more information.\n", PrintableText(message).c_str());
    std::exit(ExitUsage);
}

}  // namespace

// Reads the command line, then runs the program.
// Ends after --help or --version: with exit code 0 once the text is written, or with
// run-time error 101 where standard output took it not (a full disk, /dev/full).
[[noreturn]] void EndAfterText(const char* text) {
    if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "quadr: Runtime error %d: cannot write standard output: %s\n", ErrWrite, std::strerror(errno));
        std::exit(ErrWrite);
    }
    std::exit(ExitOk);
}

int main(int argc, char** argv) {
    std::string problemFile;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool option = !optionsEnded && a.size() > 1 && a[0] == '-';
        if (option && a == "--") {
            optionsEnded = true;
        } else if (option && (a == "--help" || a == "-h")) {
            EndAfterText(Usage);
        } else if (option && a == "--version") {
            EndAfterText("quadr " QUADR_VERSION "\n");
        } else if (option) {
            UsageError("unknown option " + a);
        } else if (!problemFile.empty()) {
            UsageError("only one problem file can be given");
        } else if (const std::string name = a.substr(a.rfind('/') + 1);
                   !HasExtension(name, ".pdt") && !HasExtension(name, ".bin")) {
            // The polyomino problems are quadr-solve's alone.
            const char* hint = HasExtension(name, ".poly") ? " (quadr-solve covers .poly files)" : "";
            UsageError(a + ": the name of a problem file ends in .pdt or .BIN" + hint);
        } else {
            problemFile = a;
        }
    }
    // The program built for its build tree keeps its printer settings in its own file;
    // the one built for installing never writes its file (it is the package's).
    SettingsInProgramFile = QUADR_BUILD_TREE != 0;
    ProgramMain(problemFile);
}
