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
#include <string_view>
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

// Reads the whole file. Only regular files are read (a folder, a device or a FIFO is
// the run-time error 5, and a FIFO never blocks the program); a file longer than
// maxBytes is the read error 100, found before anything is read.
Bytes ReadFileBytes(const std::string& name, size_t maxBytes);

// The run-time error number of a failed operation on the named file: that of the
// error code, except that a missing folder on the way to the file is 3 ("path not
// found") where a missing file is 2.
int FileErrorNumber(int err, bool writing, const std::string& name);

// The text as a message shows it, for messages that name files: each control
// character (0-31, 127, and U+0080-U+009F in UTF-8) as \xNN, two lower-case hex
// digits a byte, and a backslash as \\, so that no byte of a name reaches the
// terminal as a control and the escapes cannot be mistaken for the name's own text.
std::string PrintableText(std::string_view text);

// Makes a write beyond the file size limit fail like a full disk (the write error
// 101, the old file kept) instead of killing the program. Called once at start-up.
void IgnoreFileSizeSignal();

// ---- The safe save -------------------------------------------------------------------
//
// Every file the program writes goes the same way: BeginSave, SaveBytes (or
// SaveBytesAt), then CommitSave; AbandonSave drops it. Onto a regular file, or a
// name where nothing is yet, the bytes go into a file of the target's folder that
// has no name (so that a killed run leaves nothing behind); only when everything is
// written and flushed does it get a short temporary name and is renamed over the
// target. Where the file system cannot make unnamed files, a file of a short
// temporary name is written instead. Onto a FIFO, a character device or a terminal
// (/dev/stdout, /dev/null) the bytes are written straight into it as a stream, in
// the order they come; anything else (a folder, a block device, a socket) is refused
// with the run-time error 5, and nothing is ever renamed over a file that is not a
// regular one. A name that is a symbolic link is saved through the link: the file it
// points to is replaced (or written into), the link stays; what the link leads to at
// its end decides which way.

// A file being written.
struct SaveFile {
    int fd = -1;
    std::string name;      // the file to be replaced: the target of a link
    std::string tempName;  // the temporary file's name; empty while it has none
    bool stream = false;   // written straight into a FIFO or a character device
    size_t written = 0;    // bytes written into the stream
};

// Whether name leads, at the end of its links, to a FIFO or a character device (a
// terminal too), which a save writes into as a stream.
bool IsStreamName(const std::string& name);

// Creates the file that will replace name, or opens the FIFO or device it is.
SaveFile BeginSave(const std::string& name);
// As BeginSave, but false (errno set, nothing created) when the file cannot be made,
// for a file that may fail quietly; it is only ever a regular file (or a new one): a
// FIFO or a device in its place is left alone, and false.
bool TryBeginSave(const std::string& name, SaveFile& file);
// Makes the save the one dropped when the program ends on a failure or a break before
// it is committed or abandoned (the file record must stay where it is until then).
void TrackSave(SaveFile& file);
// Drops the tracked save, if any: called on every way out of the program.
void AbandonOpenSave();
// Writes the bytes at the end of what has been written.
void SaveBytes(SaveFile& file, const uint8_t* data, size_t size);
inline void SaveBytes(SaveFile& file, const Bytes& data) { SaveBytes(file, data.data(), data.size()); }
// Writes the bytes over what has been written at offset (into a stream only at its end).
void SaveBytesAt(SaveFile& file, size_t offset, const uint8_t* data, size_t size);
// Flushes the file to the disk and puts it in place of the old one; a stream is closed.
void CommitSave(SaveFile& file);
// Drops the file being written; the old file stays as it was.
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

// The real name of the file last chosen in the picker, or named on the command line
// (empty before the first).
extern std::string PickedFileName;

// The name under which base + extension is found in the current directory: the file
// last chosen in the picker (or named on the command line) when it is that name in
// some mix of cases and exists, else the exact name when it exists, else the first
// entry that differs only in case; when none exists, the chosen name, or else the
// exact one.
std::string ExistingName(const std::string& base, const char* extension);

// The base name of a matched file: the name without the extension.
std::string BaseName(const std::string& name, const char* extension);
