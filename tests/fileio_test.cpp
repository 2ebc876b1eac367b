// File access: the error numbers of missing files and folders, the bounds of what is
// read, the safe save (a killed run, symbolic links, long names) and how a name given
// on the command line is matched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "files/bin.h"
#include "files/fileio.h"
#include "files/pdt.h"
#include "model/params.h"
#include "tests/files_support.h"
#include "tests/harness.h"

namespace {

namespace fs = std::filesystem;

// The entries of a folder.
long Entries(const std::string& dir) { return std::distance(fs::directory_iterator(dir), fs::directory_iterator()); }

// ---- Error numbers -------------------------------------------------------------------

TEST(FileErrors, AMissingFolderIsPathNotFoundAndAMissingFileFileNotFound) {
    // The system gives ENOENT for a missing file and for a missing folder alike, so errno alone
    // can't tell code 2 from code 3. A path that runs through a regular file gives ENOTDIR
    // instead, and that too has to come out as 3.
    InTempDir dir;
    // A regular file, so that "plain/R.pdt" treats it as a folder.
    WriteBytes("plain", "x");
    const struct {
        const char* what;
        void (*action)();
        int code;
    } cases[] = {
        {"reading a missing file", [] { ReadProblemFrom("missing.pdt"); }, 2},
        {"reading in a missing folder", [] { ReadProblemFrom("Q/R.pdt"); }, 3},
        {"reading below a file", [] { ReadProblemFrom("plain/R.pdt"); }, 3},
        {"saving into a missing folder", [] { SaveWholeFile("Q/R.pdt", Bytes{1}); }, 3},
    };
    // EXPECT_EXIT runs the action in a child process, because a runtime error ends the process
    // that meets it. The expected text is a regular expression searched for in the child's error
    // output.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(c.action(), ::testing::ExitedWithCode(c.code), "Runtime error " + std::to_string(c.code));
    }
}

TEST(FileErrors, SavingUnderANameTypedWithAMissingFolderIsError3) {
    Session s;
    // The example's name "$quadr$" deleted, then the new one typed.
    s.Send({Keys::Alt('d'), Keys::Alt('f'), Keys::Del, Keys::Del, Keys::Del, Keys::Del, Keys::Del, Keys::Del, Keys::Del});
    // The name is typed without an extension; the message expected below shows that .pdt is added
    // to it.
    s.Type("Q/R").Press(Keys::Enter).Press(Keys::Alt('s'));
    EXPECT_EQ(s.ExitCode(), 3);
    EXPECT_EQ(s.Console(), "Runtime error 3: cannot create Q/R.pdt: No such file or directory");
}

// ---- Bounded reads -------------------------------------------------------------------

TEST(BoundedReads, OnlyRegularFilesWithinTheBoundAreRead) {
    InTempDir dir;
    // A plain open of a FIFO for reading blocks until a writer comes, and none does here, so the
    // file's type has to be settled without waiting.
    ASSERT_EQ(mkfifo("fifo.pdt", 0600), 0);
    // The link leads to a device that yields bytes without end. Its size says nothing useful, so
    // the type has to be checked on the target, not on the link.
    fs::create_symlink("/dev/zero", "zero.pdt");
    fs::create_directory("folder.pdt");
    // Sparse files: as long as they say, without taking the disk.
    WriteBytes("huge.pdt", "");
    fs::resize_file("huge.pdt", 2'000'000'000);
    WriteBytes("over.pdt", "");
    // One byte over the bound, the smallest size that must be refused; edge.pdt below has the
    // largest size that is accepted.
    fs::resize_file("over.pdt", MaxPdtFileSize + 1);
    WriteBytes("over.BIN", "");
    fs::resize_file("over.BIN", MaxBinFileSize + 1);
    const struct {
        const char* name;
        int code;
        std::string says;
    } cases[] = {
        {"fifo.pdt", 5, "cannot open fifo.pdt: not a regular file"},
        {"zero.pdt", 5, "cannot open zero.pdt: not a regular file"},
        {"folder.pdt", 5, "cannot open folder.pdt: not a regular file"},
        {"huge.pdt", 100, "cannot read huge.pdt: the file is larger than 1048576 bytes"},
        {"over.pdt", 100, "cannot read over.pdt: the file is larger than 1048576 bytes"},
        {"over.BIN", 100, "cannot read over.BIN: the file is larger than 1572916 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The alarm ends a read that hangs or never ends instead of the whole test.
        auto read = [&c] {
            // SIGALRM's default action kills the child, which then counts as ended by a signal, so
            // ExitedWithCode fails for that case and the loop goes on.
            alarm(20);
            // The two readers have different bounds, so over.BIN must go through the .BIN reader
            // to meet its own.
            if (HasExtension(c.name, ".BIN")) ReadBinFrom(c.name);
            else ReadProblemFrom(c.name);
        };
        EXPECT_EXIT(read(), ::testing::ExitedWithCode(c.code), "Runtime error " + std::to_string(c.code) + ": " + c.says);
    }
    // A file of exactly the bound is read (blank lines: an empty problem).
    WriteBytes("edge.pdt", std::string(MaxPdtFileSize, ' '));
    // This read runs in the test process itself, not in a child: a runtime error here would end
    // the whole test program.
    ClearBoard();
    ReadProblemFrom("edge.pdt");
    EXPECT_EQ(ShapeBox.squareCount, 0);
}

TEST(BoundedReads, LoadingAHugeFileEndsAtOnceWithReadError100) {
    Session s;
    s.WriteFile("huge.pdt", "");
    fs::resize_file(s.Dir() + "/huge.pdt", 2'000'000'000);
    s.Send({Keys::Alt('l'), Keys::Enter});
    EXPECT_EQ(s.ExitCode(), 100);
    EXPECT_EQ(s.Console(), "Runtime error 100: cannot read huge.pdt: the file is larger than 1048576 bytes");
}

// ---- Names in messages ------------------------------------------------------------------

TEST(NamesInMessages, ControlCharactersAreEscapedAndTheRestKept) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"plain name.pdt", "plain name.pdt"},
        {"\x1b]0;title\x07.pdt", "\\x1b]0;title\\x07.pdt"},
        {std::string("a\0b\n\r\t\x7f", 7), "a\\x00b\\x0a\\x0d\\x09\\x7f"},
        {"back\\slash", "back\\\\slash"},
        {"csi\xc2\x9b""31m", "csi\\xc2\\x9b31m"},         // U+009B, a C1 control in UTF-8
        {"\xc2\x80\xc2\x9f", "\\xc2\\x80\\xc2\\x9f"},  // the first and last C1 control
        {"caf\xc3\xa9 \xc2\xa0", "caf\xc3\xa9 \xc2\xa0"},  // other UTF-8 kept, U+00A0 too
        {"lone\xc2", "lone\xc2"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PrintableText(c.text), c.shown) << c.shown;
}

TEST(NamesInMessages, ARefusedFileNamedWithEscapesIsNamedEscaped) {
    Session s;
    const std::string name = "\x1b[2J\x07huge.pdt";
    s.WriteFile(name, "");
    fs::resize_file(s.Dir() + "/" + name, 2'000'000'000);
    s.Send({Keys::Alt('l'), Keys::Enter});
    EXPECT_EQ(s.ExitCode(), 100);
    EXPECT_EQ(s.Console(), "Runtime error 100: cannot read \\x1b[2J\\x07huge.pdt: the file is larger than 1048576 bytes");
}

// ---- The safe save ---------------------------------------------------------------------

TEST(SafeSave, AKilledRunLeavesNoTemporaryFile) {
    InTempDir dir;
    WriteBytes("out.ASC", "old");
    // The save is begun and filled but never finished. SIGKILL can't be caught, so no cleanup can
    // run after it: the unfinished data must not have a name in the folder at that moment.
    auto killedWhileWriting = [] {
        SaveFile file = BeginSave("out.ASC");
        SaveBytes(file, Bytes(100000, 'x'));
        raise(SIGKILL);
    };
    EXPECT_EXIT(killedWhileWriting(), ::testing::KilledBySignal(SIGKILL), "");
    // The child shares the working folder, so whatever it left would be counted here; the one
    // entry is out.ASC, still with its old bytes.
    EXPECT_EQ(Entries("."), 1);
    EXPECT_EQ(ReadBytes("out.ASC"), "old");
}

TEST(SafeSave, ANameThatIsASymbolicLinkIsSavedIntoTheFileItPointsTo) {
    constexpr fs::perms ReadWriteRead = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // link, what it points to ("@" the folder)
        const char* saved;                                       // the name saved
        const char* written;                                     // the file that gets the bytes
        bool made;                                               // ... and is made by the save
    } cases[] = {
        {"a link beside its file", {{"l.pdt", "t.pdt"}}, "l.pdt", "t.pdt", false},
        {"a link into another folder", {{"l.pdt", "sub/t.pdt"}}, "l.pdt", "sub/t.pdt", false},
        {"a relative link inside a folder", {{"sub/l.pdt", "t.pdt"}}, "sub/l.pdt", "sub/t.pdt", false},
        {"a link to an absolute name", {{"l.pdt", "@/sub/t.pdt"}}, "l.pdt", "sub/t.pdt", false},
        {"a chain of links", {{"l.pdt", "m.pdt"}, {"m.pdt", "sub/t.pdt"}}, "l.pdt", "sub/t.pdt", false},
        {"a link to a file not yet there", {{"l.pdt", "sub/new.pdt"}}, "l.pdt", "sub/new.pdt", true},
    };
    // The entry count at the end sums both folders. For the chain, the top holds t.pdt, sub, l.pdt
    // and m.pdt and sub holds t.pdt: 5, which is 3 + 2 links + 0 made. A leftover temporary file
    // in either folder would raise it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InTempDir dir;
        fs::create_directory("sub");
        for (const char* file : {"t.pdt", "sub/t.pdt"}) {
            WriteBytes(file, "old");
            // Mode 0640 differs from the 0644 that a new file usually gets under umask 022, so a
            // save that replaces the file without carrying its mode over shows up.
            fs::permissions(file, ReadWriteRead);
        }
        // A relative target counts from the link's own folder: sub/l.pdt pointing to "t.pdt" means
        // sub/t.pdt. Both files exist with the same old bytes, so a save that resolved it from the
        // current folder would change the wrong one and fail the check on the written name.
        for (const auto& [link, to] : c.links)
            fs::create_symlink(to[0] == '@' ? fs::current_path().string() + to.substr(1) : to, link);
        SaveWholeFile(c.saved, Bytes{'n', 'e', 'w'});
        EXPECT_EQ(ReadBytes(c.written), "new");
        // Renaming a new file over the link's name would put a regular file in its place and leave
        // the target old.
        for (const auto& [link, to] : c.links) EXPECT_TRUE(fs::is_symlink(link)) << link;
        if (!c.made) {
            EXPECT_EQ(fs::status(c.written).permissions(), ReadWriteRead);
        }
        // Nothing else is left: the two files, the folder, the links and a new file.
        EXPECT_EQ(Entries(".") + Entries("sub"), 3 + static_cast<long>(c.links.size()) + (c.made ? 1 : 0));
    }
}

// ---- Saves onto FIFOs, devices and what is refused -----------------------------------

// The device numbers of the system's null and full devices: a test makes nodes of
// its own with them, in its own folder, and never writes the system's.
constexpr unsigned DeviceMajor = 1, NullMinor = 3, FullMinor = 7;
// A loop block device's numbers, for a node that is only looked at.
constexpr unsigned LoopMajor = 7, LoopMinor = 0;

// Makes a node in the current folder; false (and nothing made) when the system
// refuses it, as to a user that is not root.
bool MakeNode(const char* name, mode_t type, unsigned major, unsigned minor) {
    return mknod(name, type | 0600, makedev(major, minor)) == 0;
}

// The type and device numbers of what a name stands for, without following it.
std::string NodeOf(const std::string& name) {
    struct stat st;
    if (lstat(name.c_str(), &st) != 0) return "missing";
    const char* kind = S_ISFIFO(st.st_mode) ? "fifo" : S_ISCHR(st.st_mode) ? "char" : S_ISBLK(st.st_mode) ? "block"
                       : S_ISSOCK(st.st_mode) ? "socket" : S_ISDIR(st.st_mode) ? "folder" : S_ISLNK(st.st_mode) ? "link"
                       : S_ISREG(st.st_mode) ? "file" : "other";
    const bool device = S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode);
    return device ? std::string(kind) + " " + std::to_string(major(st.st_rdev)) + "," + std::to_string(minor(st.st_rdev))
                  : kind;
}

// Everything read from a FIFO until its writer closes it, read on a thread of its own.
// The FIFO is opened at once, so that a writer does not wait for the reader. Where
// nothing writes into it for a generous while the reader gives up (and has read
// nothing), so that the test fails instead of hanging.
constexpr int FifoGuardMs = 20000;
struct FifoReader {
    std::future<std::string> got;
    explicit FifoReader(const std::string& fifo) {
        const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        got = std::async(std::launch::async, [fd] {
            std::string bytes;
            char buf[4096];
            // A FIFO that no writer has opened yet reports nothing to poll.
            pollfd p{fd, POLLIN, 0};
            while (fd >= 0 && poll(&p, 1, FifoGuardMs) > 0) {
                const ssize_t n = read(fd, buf, sizeof buf);
                if (n > 0) bytes.append(buf, static_cast<size_t>(n));
                else if (n == 0 || errno != EAGAIN) break;
            }
            if (fd >= 0) close(fd);
            return bytes;
        });
    }
    std::string Finish() { return got.get(); }
};

TEST(SaveOntoNodes, AFifoIsWrittenIntoAndStaysAFifoAlsoThroughALink) {
    for (const char* saved : {"f.pdt", "l.pdt"}) {
        SCOPED_TRACE(saved);
        InTempDir dir;
        ASSERT_EQ(mkfifo("f.pdt", 0600), 0);
        fs::create_symlink("f.pdt", "l.pdt");
        FifoReader reader("f.pdt");
        // More than a pipe holds at once, in several writes.
        const Bytes data(200000, 'x');
        SaveFile file = BeginSave(saved);
        SaveBytes(file, data.data(), 100000);
        SaveBytesAt(file, 100000, data.data() + 100000, 100000);
        CommitSave(file);
        EXPECT_EQ(reader.Finish(), std::string(200000, 'x'));
        EXPECT_EQ(NodeOf("f.pdt"), "fifo");
        EXPECT_EQ(NodeOf("l.pdt"), "link");
        EXPECT_EQ(Entries("."), 2);
    }
}

TEST(SaveOntoNodes, ACharacterDeviceIsWrittenIntoAndStaysOneAlsoThroughALink) {
    InTempDir dir;
    if (!MakeNode("null.pdt", S_IFCHR, DeviceMajor, NullMinor)) GTEST_SKIP() << "device nodes need root";
    ASSERT_TRUE(MakeNode("full.pdt", S_IFCHR, DeviceMajor, FullMinor));
    fs::create_symlink("null.pdt", "to-null.pdt");
    fs::create_symlink("full.pdt", "to-full.pdt");
    for (const char* saved : {"null.pdt", "to-null.pdt"}) {
        SCOPED_TRACE(saved);
        SaveWholeFile(saved, Bytes(100000, 'x'));
        EXPECT_EQ(NodeOf("null.pdt"), "char 1,3");
    }
    // A write that fails on a device is the write error, and the device stays.
    for (const char* saved : {"full.pdt", "to-full.pdt"}) {
        SCOPED_TRACE(saved);
        EXPECT_EXIT(SaveWholeFile(saved, Bytes{1}), ::testing::ExitedWithCode(101),
                    "Runtime error 101: cannot write .*No space left on device");
        EXPECT_EQ(NodeOf("full.pdt"), "char 1,7");
    }
    EXPECT_EQ(NodeOf("to-null.pdt"), "link");
    EXPECT_EQ(NodeOf("to-full.pdt"), "link");
    EXPECT_EQ(Entries("."), 4);
}

TEST(SaveOntoNodes, AFolderASocketAndABlockDeviceAreRefusedWithError5) {
    InTempDir dir;
    fs::create_directory("folder.pdt");
    const int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "socket.pdt");
    ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const bool block = MakeNode("block.pdt", S_IFBLK, LoopMajor, LoopMinor);
    const struct {
        const char* name;
        const char* kind;
        const char* node;
    } cases[] = {
        {"folder.pdt", "a folder", "folder"},
        {"socket.pdt", "a socket", "socket"},
        {"block.pdt", "a block device", "block 7,0"},
    };
    for (const auto& c : cases) {
        if (NodeOf(c.name) == "missing") continue;  // a block device needs root
        for (const std::string& saved : {std::string(c.name), "to-" + std::string(c.name)}) {
            SCOPED_TRACE(saved);
            if (saved != c.name) fs::create_symlink(c.name, saved);
            EXPECT_EXIT(SaveWholeFile(saved, Bytes{1}), ::testing::ExitedWithCode(5),
                        "Runtime error 5: cannot create " + saved + ": " + c.kind +
                            ", not a file, a FIFO or a character device");
            EXPECT_EQ(NodeOf(c.name), c.node);
            SaveFile file;
            EXPECT_FALSE(TryBeginSave(saved, file));
        }
    }
    close(sock);
    EXPECT_EQ(Entries("."), block ? 6 : 4);
}

TEST(SaveOntoNodes, AQuietSaveLeavesAFifoAndADeviceAlone) {
    InTempDir dir;
    ASSERT_EQ(mkfifo("f.rec", 0600), 0);
    const bool device = MakeNode("null.rec", S_IFCHR, DeviceMajor, NullMinor);
    for (const char* name : {"f.rec", "null.rec"}) {
        if (NodeOf(name) == "missing") continue;
        SaveFile file;
        EXPECT_FALSE(TryBeginSave(name, file)) << name;
    }
    EXPECT_EQ(NodeOf("f.rec"), "fifo");
    if (device) {
        EXPECT_EQ(NodeOf("null.rec"), "char 1,3");
    }
    EXPECT_EQ(Entries("."), device ? 2 : 1);
}

TEST(SaveOntoNodes, NothingIsRenamedOverANodeThatTookTheFilesPlace) {
    InTempDir dir;
    WriteBytes("out.pdt", "old");
    auto replacedMeanwhile = [] {
        SaveFile file = BeginSave("out.pdt");
        SaveBytes(file, Bytes{'n', 'e', 'w'});
        fs::remove("out.pdt");
        mkfifo("out.pdt", 0600);
        CommitSave(file);
    };
    EXPECT_EXIT(replacedMeanwhile(), ::testing::ExitedWithCode(5), "Runtime error 5: cannot replace .*out.pdt: not a regular file");
}

TEST(SaveOntoNodes, TheUsersSaveAndPrintIntoAFifoGiveWhatTheyWriteIntoFiles) {
    const std::vector<Step> save = {Keys::Alt('d'), Keys::Alt('s')};
    // Make stores the solutions before the print is asked for.
    const std::vector<Step> make = {Keys::Alt('m')}, print = {Keys::Alt('p'), Keys::Enter};
    Session files;
    files.Send(save).Send(make).Send(print);
    ASSERT_FALSE(files.Exited()) << files.Console();
    Session s;
    for (const char* name : {"$quadr$.pdt", "$quadr$.ASC"}) ASSERT_EQ(mkfifo((s.Dir() + "/" + name).c_str(), 0600), 0);
    FifoReader problem(s.Dir() + "/$quadr$.pdt");
    s.Send(save);
    ASSERT_FALSE(s.Exited()) << s.Console();
    EXPECT_EQ(problem.Finish(), files.ReadFile("$quadr$.pdt"));
    FifoReader printed(s.Dir() + "/$quadr$.ASC");
    s.Send(make).Send(print);
    ASSERT_FALSE(s.Exited()) << s.Console();
    EXPECT_EQ(printed.Finish(), files.ReadFile("$quadr$.ASC"));
    EXPECT_EQ(NodeOf(s.Dir() + "/$quadr$.pdt"), "fifo");
    EXPECT_EQ(NodeOf(s.Dir() + "/$quadr$.ASC"), "fifo");
    EXPECT_EQ(Entries(s.Dir()), 2);
}

// Following a.pdt leads to b.pdt and back again, so the resolving needs an end of its own; the
// child must exit with 3, not loop.
TEST(SafeSave, LinksInACircleAreError3) {
    InTempDir dir;
    fs::create_symlink("b.pdt", "a.pdt");
    fs::create_symlink("a.pdt", "b.pdt");
    EXPECT_EXIT(SaveWholeFile("a.pdt", Bytes{1}), ::testing::ExitedWithCode(3), "Runtime error 3: cannot create");
}

TEST(SafeSave, ThroughALinkAsTheUserSavesIt) {
    Session s;
    fs::create_directory(s.Dir() + "/real");
    s.WriteFile("real/shape.pdt", "old\r\n.....\r\n");
    fs::create_symlink("real/shape.pdt", s.Dir() + "/link.pdt");
    s.Send({Keys::Alt('l'), Keys::Enter, Keys::Alt('c')});
    s.Type("new").Press(Keys::Enter).Press(Keys::Alt('s'));
    ASSERT_FALSE(s.Exited()) << s.Console();
    EXPECT_TRUE(fs::is_symlink(s.Dir() + "/link.pdt"));
    // The typed text goes in front of the old first line: "new" + "old" + CR LF makes the 8 bytes
    // compared.
    EXPECT_EQ(s.ReadFile("real/shape.pdt").substr(0, 8), "newold\r\n");
    EXPECT_EQ(Entries(s.Dir()), 2);
    EXPECT_EQ(Entries(s.Dir() + "/real"), 1);
}

// 255 bytes is the usual limit for one file name on Linux. A temporary name made by adding a
// suffix to the saved name would pass it: at 255 with one byte more, at 250 with six.
TEST(SafeSave, APickedNameOfUpTo255BytesCanBeSaved) {
    for (const size_t length : {250u, 255u}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'n') + ".pdt";
        Session s;
        s.WriteFile(name, "old\r\n.....\r\n");
        s.Send({Keys::Alt('l'), Keys::Enter, Keys::Alt('c')});
        s.Type("new").Press(Keys::Enter).Press(Keys::Alt('s'));
        ASSERT_FALSE(s.Exited()) << s.Console();
        EXPECT_EQ(s.ReadFile(name).substr(0, 8), "newold\r\n");
        EXPECT_EQ(Entries(s.Dir()), 1);
    }
}

// ---- Names given on the command line ----------------------------------------------------

// The last line of quadr-solve run in the folder on the name.
std::string SolveLastLine(const std::string& dir, const std::string& name) {
    // The single quotes keep spaces in the folder or name together, but a quote inside either
    // would break the command. Error output is merged in, since the failing case is judged by its
    // message.
    const std::string command = "cd '" + dir + "' && '" QUADR_BINARY_DIR "/quadr-solve' '" + name + "' 2>&1";
    std::FILE* out = popen(command.c_str(), "r");
    // Each read overwrites the text, so the last one remains. A line longer than 255 characters
    // would arrive in pieces and leave just its tail.
    std::string text;
    char buf[256];
    while (std::fgets(buf, sizeof buf, out) != nullptr) text = buf;
    pclose(out);
    return text;
}

// Needs a file system that tells case apart, or p.pdt and p.PDT would be one file. Their different
// solution counts show which was opened, while Q.PDT can be met by q.pdt alone.
TEST(Names, TheExactNameComesFirstThenOneInAnotherCase) {
    InTempDir dir;
    WriteBytes("p.pdt", ".....\r\n");   // one covering
    WriteBytes("p.PDT", "\r\n");        // an empty shape: none
    WriteBytes("q.pdt", ".....\r\n");
    const struct {
        const char* name;
        const char* last;
    } cases[] = {
        {"p.PDT", "solutions: 0\n"},
        {"p.pdt", "solutions: 1\n"},
        {"Q.PDT", "solutions: 1\n"},
        {"r.pdt", "quadr-solve: r.pdt: cannot be read: Runtime error 2: cannot open r.pdt: No such file or directory\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(SolveLastLine(dir.dir, c.name), c.last) << c.name;
}

}  // namespace
