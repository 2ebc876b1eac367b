// The example database dump: reads each text problem file with the reader of the Load
// command and appends the problem record it gives to "quadr.dbs", through the safe
// save so that a failure leaves the previous database whole.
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
    SaveFile out = BeginSave(DumpFileName);
    TrackSave(out);
    uint8_t count[2] = {0, 0};
    SaveBytes(out, count, sizeof count);
    uint16_t records = 0;
    for (const std::string& name : MatchingFiles(Extension, MaxRecords)) {
        NumLimit = DefaultNumLimit;
        FileName = BaseName(name, Extension);
        ClearBoard();
        ResetPermissions();
        ReadProblemFrom(name);
        if (!ShapeFitsRecord()) continue;
        BoardToRecord();
        SaveBytes(out, WorkingRecord.data(), WorkingRecord.size());
        ++records;
    }
    PutWord(count, records);
    SaveBytesAt(out, 0, count, sizeof count);
    CommitSave(out);
}
