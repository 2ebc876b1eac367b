// The file picker: the matching names of the current directory in directory order,
// shown with the pick list as a drop-down below the file-name field.
#include "shell/picker.h"

#include <vector>

#include "files/fileio.h"
#include "model/params.h"
#include "screen/cp437.h"
#include "screen/toolkit.h"
#include "shell/shell.h"

uint16_t PdtPickPosition = 1;
uint16_t BinPickPosition = 1;

namespace {

// The list's frame: single line, top-left corner at column 8, row 5, 16 names visible.
constexpr uint8_t FrameSingleLine = 1;
constexpr uint8_t FrameLeft = 8;
constexpr uint8_t FrameTop = 5;
constexpr uint8_t VisibleNames = 16;

// The extension of a pattern: "*.pdt" gives ".pdt".
const char* PatternExtension(const char* pattern) { return pattern[0] == '*' ? pattern + 1 : pattern; }

// The name becomes the chosen file: the working file name is its base name.
void SetChosen(const std::string& name, const char* extension) {
    FileName = BaseName(name, extension);
    PickedFileName = name;
}

}  // namespace

bool PickFile(const char* pattern, const char* title, uint16_t& remembered) {
    const char* extension = PatternExtension(pattern);
    std::vector<std::string> names;
    EndIfFailed(MatchingFiles(extension, MaxPickNames, names));
    if (names.empty()) return false;
    const int count = static_cast<int>(names.size());

    // Each entry: the base name's first 8 characters as the screen can show them,
    // filled up with spaces.
    std::vector<uint8_t> items(static_cast<size_t>(count * PickNameWidth), ' ');
    for (int k = 0; k < count; ++k) {
        const std::string base = Utf8ToProgramFont(BaseName(names[static_cast<size_t>(k)], extension));
        for (size_t i = 0; i < base.size() && i < PickNameWidth; ++i)
            items[static_cast<size_t>(k * PickNameWidth) + i] = static_cast<uint8_t>(base[i]);
    }

    // The low byte of the remembered position, kept within the list.
    int initial = remembered & 0xFF;
    if (initial > count) initial = count;

    PickListSpec spec{};
    spec.flags = PickSaveScreen;
    spec.initial = static_cast<uint8_t>(initial);
    spec.count = static_cast<uint8_t>(count);
    spec.frame = FrameSpec{FrameSingleLine, FrameLeft, FrameTop, PickNameWidth, VisibleNames, AttrBox, title};
    spec.editAttr = AttrEdit;
    spec.highlightAttr = AttrEdit;
    spec.items = items.data();
    int chosen = PickList(spec);
    if (LastKey == Key::Esc) return false;
    if (chosen < 1) chosen = 1;
    if (chosen > count) chosen = count;

    SetChosen(names[static_cast<size_t>(chosen - 1)], extension);
    remembered = static_cast<uint16_t>(chosen);
    return true;
}

void ChooseFile(const std::string& name, const char* pattern, uint16_t& remembered) {
    const char* extension = PatternExtension(pattern);
    SetChosen(name, extension);
    std::vector<std::string> names;
    EndIfFailed(MatchingFiles(extension, MaxPickNames, names));
    for (size_t k = 0; k < names.size(); ++k)
        if (names[k] == name) remembered = static_cast<uint16_t>(k + 1);
}
