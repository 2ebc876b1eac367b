// The problem's parameters besides its shape: the Num limit, the comment, the file
// name, and the text of the prohibited pieces; the text of a number in a field.
#include "model/params.h"

#include "model/pieces.h"

uint8_t NumLimit = MaxNumLimit;
std::string Comment;
std::string FileName;

namespace {

constexpr char ProhibitedMark = '~';

}  // namespace

// "~" and the letters of the prohibited pieces in table order.
std::string ProhibitedLettersText() {
    std::string text(1, ProhibitedMark);
    for (const PieceEntry& p : PieceTable)
        if (p.blocked != 0) text += p.letter;
    return text;
}

std::string NumText(uint16_t n, int width) {
    std::string digits = std::to_string(n);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), ' ');
    return digits;
}
