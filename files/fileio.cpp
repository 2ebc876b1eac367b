// Checked file access for the problem files: whole-file reads of regular files only,
// the safe save through an unnamed file and a rename (or a stream into a FIFO or a
// device), and the case-insensitive search of the current directory. Every failure
// ends the program with a run-time error.
#include "files/fileio.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include "screen/platform.h"
#include "shell/shell.h"

std::string PickedFileName;

namespace {

// The save in progress, dropped when the program ends on a failure meanwhile.
SaveFile* OpenSave = nullptr;

// Bytes asked of the system per read.
constexpr size_t ReadChunk = 65536;
// Attempts at finding an unused temporary name before giving up.
constexpr int TempNameAttempts = 100;
// Permissions of a new file before the umask.
constexpr mode_t NewFileMode = 0666;
// Symbolic links followed from a saved name to the file it stands for.
constexpr int MaxLinkHops = 40;
// The start of every temporary name: short, so that a name of up to 255 bytes can
// still be saved beside it.
constexpr const char* TempPrefix = ".~quadr-";
// Where the system shows the program's open files under a name; an unnamed file is
// given its name through it.
constexpr const char* OpenFilesFolder = "/proc/self/fd/";

// Escapes of control characters in messages: the digits, DEL, and the C1 controls,
// which UTF-8 writes as 0xC2 and a second byte 0x80 to 0x9F.
constexpr char Hex[] = "0123456789abcdef";
constexpr unsigned char Delete = 0x7F, C1Lead = 0xC2, C1First = 0x80, C1Last = 0x9F;

// Ends the program with the run-time error of a failed operation.
[[noreturn]] void Fail(int err, bool writing, const char* operation, const std::string& name) {
    RunError(FileErrorNumber(err, writing, name), std::string(operation) + " " + name + ": " + std::strerror(err));
}

// True when the two names are equal but for the case of ASCII letters.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        if (x != y && !(x < 128 && y < 128 && std::tolower(x) == std::tolower(y))) return false;
    }
    return true;
}

// True when the directory entry is a regular file (or a link to one).
bool IsRegularFile(const dirent* entry) {
    if (entry->d_type == DT_REG) return true;
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) return false;
    struct stat st;
    return stat(entry->d_name, &st) == 0 && S_ISREG(st.st_mode);
}

// The directory part of a path, with its final slash; empty for a plain name.
std::string DirectoryOf(const std::string& name) {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// The directory part of a path as a name that can be opened.
std::string FolderOf(const std::string& name) {
    const std::string dir = DirectoryOf(name);
    return dir.empty() ? "." : dir;
}

// Flushes the directory that holds name, so that a rename in it lasts; quietly, since
// the file itself is already safe on the disk.
void SyncDirectory(const std::string& name) {
    const int fd = open(FolderOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// The file that a save to name replaces: name itself, or the file that a symbolic
// link (or a chain of them) at name points to. False (errno ELOOP) for links that
// lead round in a circle.
bool SaveTarget(std::string name, std::string& target) {
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        struct stat st;
        char link[PATH_MAX];
        const ssize_t n = lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode)
                              ? readlink(name.c_str(), link, sizeof link)
                              : -1;
        if (n <= 0) {
            target = name;
            return true;
        }
        const std::string to(link, static_cast<size_t>(n));
        name = to[0] == '/' ? to : DirectoryOf(name) + to;
    }
    errno = ELOOP;
    return false;
}

// A fresh temporary name in the folder of name.
std::string TempName(const std::string& name) {
    static unsigned counter = 0;
    return DirectoryOf(name) + TempPrefix + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// Opens a file without a name in the folder of name; -1 where the file system (or a
// missing /proc) does not allow one, and the caller names its file at once instead.
int OpenUnnamed(const std::string& name, mode_t mode) {
    static const bool namesCanBeGiven = access(OpenFilesFolder, X_OK) == 0;
    if (!namesCanBeGiven) return -1;
    int fd;
    do fd = open(FolderOf(name).c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Opens a new file under a fresh temporary name in the folder of the save's target.
bool OpenNamed(SaveFile& file, mode_t mode) {
    for (int attempt = 0; attempt < TempNameAttempts; ++attempt) {
        file.tempName = TempName(file.name);
        file.fd = open(file.tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (file.fd >= 0) return true;
        if (errno != EEXIST && errno != EINTR) break;
    }
    file.tempName.clear();
    return false;
}

// Gives the unnamed file being saved a fresh temporary name; false with errno set.
bool NameUnnamed(SaveFile& file) {
    const std::string open = OpenFilesFolder + std::to_string(file.fd);
    for (int attempt = 0; attempt < TempNameAttempts; ++attempt) {
        const std::string temp = TempName(file.name);
        if (linkat(AT_FDCWD, open.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            file.tempName = temp;
            return true;
        }
        if (errno != EEXIST && errno != EINTR) return false;
    }
    return false;
}

// Drops the save and ends the program with the error of a failed operation on it.
[[noreturn]] void FailSave(SaveFile& file, int err, const char* operation) {
    const std::string name = file.name;
    AbandonSave(file);
    Fail(err, true, operation, name);
}

// How a save goes, by what its name stands for at the end of its links.
enum class SaveWay : uint8_t {
    Replace,  // a regular file, or nothing yet: a new file renamed over it
    Stream,   // a FIFO or a character device (a terminal too): written into
    Refuse,   // a folder, a block device, a socket
};

SaveWay WayFor(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return SaveWay::Replace;
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) return SaveWay::Stream;
    return SaveWay::Refuse;
}

}  // namespace

bool IsStreamName(const std::string& name) {
    struct stat st {};
    return !name.empty() && stat(name.c_str(), &st) == 0 && WayFor(st) == SaveWay::Stream;
}

namespace {

// What a file that is not saved onto is, for the message.
const char* RefusedKind(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (S_ISBLK(st.st_mode)) return "a block device";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    if (S_ISLNK(st.st_mode)) return "a symbolic link";
    return "not a regular file";
}

// What follows the kind of a refused file in its message.
constexpr const char* RefusedTail = ", not a file, a FIFO or a character device";

// Ends the program: name is nothing the program saves onto (run-time error 5).
[[noreturn]] void Refuse(const char* operation, const std::string& name, const struct stat& st) {
    RunError(ErrAccessDenied, std::string(operation) + " " + name + ": " + RefusedKind(st) + RefusedTail);
}

// A call interrupted by a signal: a break or a signal that ends the program is acted
// on here (the program ends the orderly way), and the call is made again.
void ServeInterruption() { PlatformTickCount(); }

// Opens the FIFO or character device for writing; a FIFO waits for its reader.
int OpenStream(const std::string& name) {
    for (;;) {
        const int fd = open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0 || errno != EINTR) return fd;
        ServeInterruption();
    }
}

// Writes the bytes into a stream.
void WriteStream(SaveFile& file, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t put = write(file.fd, data, size);
        if (put < 0 && errno == EINTR) {
            ServeInterruption();
            continue;
        }
        if (put <= 0) FailSave(file, put < 0 ? errno : ENOSPC, "cannot write");
        data += put;
        size -= static_cast<size_t>(put);
        file.written += static_cast<size_t>(put);
    }
}

// Attempts at opening a stream whose name is replaced by something else meanwhile.
constexpr int StreamAttempts = 3;

// Starts the save of name; with streams a FIFO or a character device is opened to be
// written into. False with errno set when it cannot be made, or with refused set
// (and errno EISDIR for a folder, else EINVAL) when name is nothing that is saved
// onto, of the kind st says.
bool StartSave(const std::string& name, SaveFile& file, bool streams, bool& refused, struct stat& st) {
    file = SaveFile{};
    refused = false;
    if (!SaveTarget(name, file.name)) return false;
    for (int attempt = 0; attempt < StreamAttempts; ++attempt) {
        // What the links lead to at their end decides the way.
        if (stat(name.c_str(), &st) != 0) {
            if (errno != ENOENT) return false;
            break;  // nothing there yet: a new file
        }
        const SaveWay way = WayFor(st);
        if (way == SaveWay::Replace) break;
        if (way == SaveWay::Refuse || !streams) {
            refused = true;
            errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            return false;
        }
        file.fd = OpenStream(name);
        if (file.fd < 0) return false;
        // The file opened is the one looked at, unless the name was given to another
        // meanwhile: then the way is chosen again.
        if (fstat(file.fd, &st) == 0 && WayFor(st) == SaveWay::Stream) {
            file.stream = true;
            return true;
        }
        close(file.fd);
        file.fd = -1;
    }
    struct stat old;
    const bool exists = stat(file.name.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        st = old;
        refused = true;
        errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    // A write-protected file stays protected, as it would if it were overwritten in place.
    if (exists && access(file.name.c_str(), W_OK) != 0) return false;
    file.fd = OpenUnnamed(file.name, NewFileMode);
    if (file.fd < 0 && !OpenNamed(file, NewFileMode)) return false;
    // The new file keeps the old one's permissions, which the umask must not cut.
    if (exists) fchmod(file.fd, old.st_mode & 07777);
    return true;
}

}  // namespace

int FileErrorNumber(int err, bool writing, const std::string& name) {
    struct stat st;
    if (err == ENOENT && !(stat(FolderOf(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode))) return ErrPathNotFound;
    return IoErrorNumber(err, writing);
}

std::string PrintableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto escape = [&out](unsigned char b) {
        out += "\\x";
        out += Hex[b >> 4];
        out += Hex[b & 0xF];
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < ' ' || b == Delete) {
            escape(b);
        } else if (b == '\\') {
            out += "\\\\";
        } else if (b == C1Lead && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= C1First &&
                   static_cast<unsigned char>(text[i + 1]) <= C1Last) {
            escape(b);
            escape(static_cast<unsigned char>(text[++i]));
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

Bytes ReadFileBytes(const std::string& name, size_t maxBytes) {
    // Opened without waiting, so that a FIFO is refused below instead of blocking.
    int fd;
    do fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) Fail(errno, false, "cannot open", name);
    struct stat st;
    if (fstat(fd, &st) != 0) {
        const int err = errno;
        close(fd);
        Fail(err, false, "cannot open", name);
    }
    const std::string tooLong = "cannot read " + name + ": the file is larger than " + std::to_string(maxBytes) + " bytes";
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        RunError(ErrAccessDenied, "cannot open " + name + ": not a regular file");
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        close(fd);
        RunError(ErrRead, tooLong);
    }
    // A file that grows while it is read is still read no further than the bound.
    Bytes data;
    while (data.size() <= maxBytes) {
        const size_t old = data.size();
        data.resize(old + ReadChunk);
        const ssize_t got = read(fd, data.data() + old, ReadChunk);
        if (got < 0) {
            data.resize(old);
            if (errno == EINTR) continue;
            const int err = errno;
            close(fd);
            Fail(err, false, "cannot read", name);
        }
        data.resize(old + static_cast<size_t>(got));
        if (got == 0) break;
    }
    if (data.size() > maxBytes) {
        close(fd);
        RunError(ErrRead, tooLong);
    }
    if (close(fd) != 0) Fail(errno, false, "cannot close", name);
    return data;
}

bool TryBeginSave(const std::string& name, SaveFile& file) {
    bool refused;
    struct stat st;
    return StartSave(name, file, false, refused, st);
}

SaveFile BeginSave(const std::string& name) {
    SaveFile file;
    bool refused;
    struct stat st;
    if (StartSave(name, file, true, refused, st)) return file;
    if (refused) Refuse("cannot create", name, st);
    Fail(errno, true, "cannot create", file.name.empty() ? name : file.name);
}

void TrackSave(SaveFile& file) { OpenSave = &file; }

void AbandonOpenSave() {
    if (OpenSave != nullptr) AbandonSave(*OpenSave);
}

void SaveBytesAt(SaveFile& file, size_t offset, const uint8_t* data, size_t size) {
    if (file.stream) {
        if (offset != file.written) FailSave(file, ESPIPE, "cannot write");
        WriteStream(file, data, size);
        return;
    }
    while (size > 0) {
        const ssize_t put = pwrite(file.fd, data, size, static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) FailSave(file, put < 0 ? errno : ENOSPC, "cannot write");
        data += put;
        size -= static_cast<size_t>(put);
        offset += static_cast<size_t>(put);
    }
}

void SaveBytes(SaveFile& file, const uint8_t* data, size_t size) {
    if (file.stream) {
        WriteStream(file, data, size);
        return;
    }
    const off_t end = lseek(file.fd, 0, SEEK_END);
    if (end < 0) FailSave(file, errno, "cannot write");
    SaveBytesAt(file, static_cast<size_t>(end), data, size);
}

void CommitSave(SaveFile& file) {
    if (file.stream) {
        // A FIFO or a device has nothing to flush to a disk and nothing to rename.
        const int closed = close(file.fd);
        file.fd = -1;
        if (closed != 0 && errno != EINTR) FailSave(file, errno, "cannot close");
        if (OpenSave == &file) OpenSave = nullptr;
        return;
    }
    if (fsync(file.fd) != 0) FailSave(file, errno, "cannot write");
    if (file.tempName.empty() && !NameUnnamed(file)) FailSave(file, errno, "cannot write");
    const int closed = close(file.fd);
    file.fd = -1;
    if (closed != 0) FailSave(file, errno, "cannot close");
    // Nothing but a regular file is ever renamed over, also where another took the
    // name's place while the new file was written.
    struct stat there;
    if (lstat(file.name.c_str(), &there) == 0 && !S_ISREG(there.st_mode)) {
        const std::string name = file.name;
        AbandonSave(file);
        Refuse("cannot replace", name, there);
    }
    if (rename(file.tempName.c_str(), file.name.c_str()) != 0) FailSave(file, errno, "cannot replace");
    file.tempName.clear();
    if (OpenSave == &file) OpenSave = nullptr;
    SyncDirectory(file.name);
}

void AbandonSave(SaveFile& file) {
    if (OpenSave == &file) OpenSave = nullptr;
    if (file.fd >= 0) close(file.fd);
    file.fd = -1;
    if (!file.tempName.empty()) unlink(file.tempName.c_str());
    file.tempName.clear();
}

void SaveWholeFile(const std::string& name, const Bytes& data) {
    SaveFile file = BeginSave(name);
    TrackSave(file);
    SaveBytes(file, data);
    CommitSave(file);
}

bool HasExtension(const std::string& name, const char* extension) {
    const size_t n = std::strlen(extension);
    return name.size() > n && SameIgnoringCase(name.substr(name.size() - n), extension);
}

std::vector<std::string> MatchingFiles(const char* extension, size_t maxNames) {
    std::vector<std::string> names;
    DIR* dir = opendir(".");
    if (dir == nullptr) Fail(errno, false, "cannot search", "the current directory");
    while (names.size() < maxNames) {
        const dirent* entry = readdir(dir);
        if (entry == nullptr) break;
        const std::string name = entry->d_name;
        if (HasExtension(name, extension) && IsRegularFile(entry)) names.push_back(name);
    }
    closedir(dir);
    return names;
}

std::string ExistingName(const std::string& base, const char* extension) {
    const std::string exact = base + extension;
    const bool chosen = !PickedFileName.empty() && SameIgnoringCase(PickedFileName, exact);
    struct stat st;
    if (chosen && stat(PickedFileName.c_str(), &st) == 0) return PickedFileName;
    if (stat(exact.c_str(), &st) == 0) return exact;
    const std::string missing = chosen ? PickedFileName : exact;
    // Only names in the current directory are looked up in other cases.
    if (exact.find('/') != std::string::npos) return missing;
    DIR* dir = opendir(".");
    if (dir == nullptr) return missing;
    std::string found = missing;
    while (const dirent* entry = readdir(dir)) {
        if (SameIgnoringCase(entry->d_name, exact)) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

std::string BaseName(const std::string& name, const char* extension) {
    const size_t n = std::strlen(extension);
    return name.size() >= n ? name.substr(0, name.size() - n) : name;
}
