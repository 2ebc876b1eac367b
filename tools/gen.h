// Build-time generator: turns the readable tables of data/ into C++ source files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Each generator reads its text file and returns the C++ source to write, or sets
// error (with the line number where it helps) and returns an empty string.
std::string GenFont(const std::vector<std::string>& lines, std::string& error);
std::string GenTemplate(const std::vector<std::string>& lines, std::string& error);
std::string GenExamples(const std::vector<std::string>& lines, std::string& error);
std::string GenCredits(const std::vector<std::string>& lines, std::string& error);

// Formats bytes as the body of a C++ array initialiser, 16 to a line.
std::string ByteArrayBody(const std::vector<uint8_t>& bytes);
