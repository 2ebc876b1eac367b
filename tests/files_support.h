// Helpers for the tests of the problem files: a temporary working directory for
// in-process tests, small file reads and writes, and shapes put onto the board.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "model/board.h"
#include "tests/harness.h"

// Makes a fresh temporary directory the working directory for the scope.
struct InTempDir {
    std::filesystem::path old = std::filesystem::current_path();
    std::string dir = MakeTempDir();
    InTempDir() { std::filesystem::current_path(dir); }
    ~InTempDir() {
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
    InTempDir(const InTempDir&) = delete;
    InTempDir& operator=(const InTempDir&) = delete;
};

inline void WriteBytes(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Clears the board, draws the rows ("." for a square) from row 1, column 1, and
// normalises.
inline void PutShape(const char* const* rows, int count) {
    ClearBoard();
    for (int r = 0; r < count; ++r)
        for (int c = 0; rows[r][c] != 0; ++c)
            if (rows[r][c] != ' ') Board[(r + 1) * BoardCols + c + 1] = Free;
    Normalise();
}
