// Checked file access for the problem files: whole-file reads, the safe save through a
// temporary file and a rename, and the case-insensitive search of the current
// directory. Every failure ends the program with a run-time error.
#include "files/fileio.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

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

// Ends the program with the run-time error of a failed operation.
[[noreturn]] void Fail(int err, bool writing, const char* operation, const std::string& name) {
    AbandonOpenSave();
    RunError(IoErrorNumber(err, writing), std::string(operation) + " " + name + ": " + std::strerror(err));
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

// Flushes the directory that holds name, so that a rename in it lasts; quietly, since
// the file itself is already safe on the disk.
void SyncDirectory(const std::string& name) {
    const std::string dir = DirectoryOf(name);
    const int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

Bytes ReadFileBytes(const std::string& name, size_t maxBytes) {
    int fd;
    do fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) Fail(errno, false, "cannot open", name);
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
    if (data.size() > maxBytes + 1) data.resize(maxBytes + 1);
    if (close(fd) != 0) Fail(errno, false, "cannot close", name);
    return data;
}

SaveFile BeginSave(const std::string& name) {
    struct stat old;
    const bool exists = stat(name.c_str(), &old) == 0;
    // A write-protected file stays protected, as it would if it were overwritten in place.
    if (exists && access(name.c_str(), W_OK) != 0) Fail(errno, true, "cannot create", name);
    SaveFile file{-1, name, {}};
    const std::string dir = DirectoryOf(name);
    const std::string base = name.substr(dir.size());
    static unsigned counter = 0;
    for (int attempt = 0; attempt < TempNameAttempts && file.fd < 0; ++attempt) {
        file.tempName = dir + "." + base + ".~" + std::to_string(getpid()) + "-" + std::to_string(++counter);
        file.fd = open(file.tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, NewFileMode);
        if (file.fd < 0 && errno != EEXIST && errno != EINTR) break;
    }
    if (file.fd < 0) Fail(errno, true, "cannot create", name);
    if (exists && S_ISREG(old.st_mode)) fchmod(file.fd, old.st_mode & 07777);
    return file;
}

void TrackSave(SaveFile& file) { OpenSave = &file; }

void AbandonOpenSave() {
    if (OpenSave != nullptr) AbandonSave(*OpenSave);
}

void SaveBytesAt(SaveFile& file, size_t offset, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t put = pwrite(file.fd, data, size, static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            const int err = put < 0 ? errno : ENOSPC;
            AbandonSave(file);
            Fail(err, true, "cannot write", file.name);
        }
        data += put;
        size -= static_cast<size_t>(put);
        offset += static_cast<size_t>(put);
    }
}

void SaveBytes(SaveFile& file, const uint8_t* data, size_t size) {
    const off_t end = lseek(file.fd, 0, SEEK_END);
    if (end < 0) {
        const int err = errno;
        AbandonSave(file);
        Fail(err, true, "cannot write", file.name);
    }
    SaveBytesAt(file, static_cast<size_t>(end), data, size);
}

void CommitSave(SaveFile& file) {
    if (fsync(file.fd) != 0) {
        const int err = errno;
        AbandonSave(file);
        Fail(err, true, "cannot write", file.name);
    }
    const int closed = close(file.fd);
    file.fd = -1;
    if (closed != 0) {
        const int err = errno;
        AbandonSave(file);
        Fail(err, true, "cannot close", file.name);
    }
    if (rename(file.tempName.c_str(), file.name.c_str()) != 0) {
        const int err = errno;
        AbandonSave(file);
        Fail(err, true, "cannot replace", file.name);
    }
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
    struct stat st;
    if (!PickedFileName.empty() && SameIgnoringCase(PickedFileName, exact) &&
        stat(PickedFileName.c_str(), &st) == 0)
        return PickedFileName;
    if (stat(exact.c_str(), &st) == 0) return exact;
    // Only names in the current directory are looked up in other cases.
    if (exact.find('/') != std::string::npos) return exact;
    DIR* dir = opendir(".");
    if (dir == nullptr) return exact;
    std::string found = exact;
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
