// The example database dump: reads each text problem file with the reader of the Load
// command and gathers the problem records it gives; then writes them to "quadr.dbs"
// in one go through the safe save, so that a failure leaves the previous database
// whole (and a FIFO or a device in its place gets them as one stream).
#include "files/dump.h"

#include <string>
#include <vector>

#include "files/bin.h"
#include "files/fileio.h"
#include "files/pdt.h"
#include "model/board.h"
#include "model/params.h"
#include "model/pieces.h"
#include "solver/store.h"

namespace {

constexpr const char* Extension = ".pdt";
// The record count is 16-bit.
constexpr size_t MaxRecords = 65535;
constexpr uint8_t DefaultNumLimit = 12;

}  // namespace

void DumpExamples() {
    FreeSolutions();
    Bytes out = {0, 0};  // the record count, filled in at the end
    uint16_t records = 0;
    for (const std::string& name : MatchingFiles(Extension, MaxRecords)) {
        NumLimit = DefaultNumLimit;
        FileName = BaseName(name, Extension);
        ClearBoard();
        ResetPermissions();
        ReadProblemFrom(name);
        if (!ShapeFitsRecord()) continue;
        BoardToRecord();
        out.insert(out.end(), WorkingRecord.begin(), WorkingRecord.end());
        ++records;
    }
    PutWord(out.data(), records);
    SaveWholeFile(DumpFileName, out);
}
