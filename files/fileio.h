// File access for the problem files: little-endian byte helpers, checked reads and
// writes that end the program with a run-time error on any failure, the safe save
// that never destroys the previous file, and the case-insensitive directory search.
//
// Every failure ends the program through RunError with the I/O error number of the
// failed operation and a console line naming the operation and the file. A read that
// ends before the bytes it needs is the read error 100.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// ---- Little-endian numbers --------------------------------------------------------

// The 16-bit number at p, low byte first.
inline uint16_t GetWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Stores a 16-bit number at p, low byte first.
inline void PutWord(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value & 0xFF);
    p[1] = static_cast<uint8_t>(value >> 8);
}
// Appends a 16-bit number, low byte first.
inline void AppendWord(Bytes& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// ---- Reading -----------------------------------------------------------------------

// Reads the whole file, or its first maxBytes + 1 bytes when it is longer (so that the
// caller can tell a file that is too long).
Bytes ReadFileBytes(const std::string& name, size_t maxBytes);

// ---- The safe save -------------------------------------------------------------------

// A file being written: the bytes go into a temporary file in the same directory,
// which replaces the file of that name only when everything has been written.
struct SaveFile {
    int fd;
    std::string name;      // the file to be replaced
    std::string tempName;  // the temporary file being written
};

// Creates the temporary file for name.
SaveFile BeginSave(const std::string& name);
// Makes the save the one dropped when the program ends on a failure before it is
// committed or abandoned (the file record must stay where it is until then).
void TrackSave(SaveFile& file);
// Drops the tracked save, if any: called on every way out in the middle of a save.
void AbandonOpenSave();
// Writes the bytes at the end of what has been written.
void SaveBytes(SaveFile& file, const uint8_t* data, size_t size);
inline void SaveBytes(SaveFile& file, const Bytes& data) { SaveBytes(file, data.data(), data.size()); }
// Writes the bytes over what has been written at offset.
void SaveBytesAt(SaveFile& file, size_t offset, const uint8_t* data, size_t size);
// Flushes the temporary file to the disk and renames it over the old file.
void CommitSave(SaveFile& file);
// Drops the temporary file; the old file stays as it was.
void AbandonSave(SaveFile& file);
// BeginSave, SaveBytes and CommitSave in one.
void SaveWholeFile(const std::string& name, const Bytes& data);

// ---- Directory ---------------------------------------------------------------------

// True when name ends with the extension (".pdt") in any mix of cases and has at least
// one character before it.
bool HasExtension(const std::string& name, const char* extension);

// The regular files of the current directory (hidden ones included) whose names end
// with the extension in any case, in the order the directory returns them; at most
// maxNames of them.
std::vector<std::string> MatchingFiles(const char* extension, size_t maxNames);

// The real name of the file last chosen in the picker (empty before the first choice).
extern std::string PickedFileName;

// The name under which base + extension is found in the current directory: the file
// last chosen in the picker when it is that name in some mix of cases, else the exact
// name when it exists, else the first entry that differs only in case, else the exact
// name (which then does not exist).
std::string ExistingName(const std::string& base, const char* extension);

// The base name of a matched file: the name without the extension.
std::string BaseName(const std::string& name, const char* extension);
