// What the printer settings tests share: files read and written whole, the user's
// settings file of the test process, a copy of an executable standing in for the
// program's own file, and the keys that open the dialog and type a value into it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "print/settings.h"
#include "screen/platform/headless.h"
#include "shell/settings.h"
#include "tests/harness.h"

namespace settings_files {

namespace fs = std::filesystem;

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string Tail(const std::string& bytes) { return bytes.substr(bytes.size() - 6); }

inline long Entries(const std::string& dir) { return std::distance(fs::directory_iterator(dir), fs::directory_iterator()); }

inline const std::string DefaultBytes("\xCD\xAB\x67\x41\x03\x04", 6);

// The user's settings file of the test process (its folder is the process's own).
inline std::string UserFile() { return std::string(std::getenv("XDG_CONFIG_HOME")) + "/quadr/printer-settings"; }

// Removes the user's settings file and its folder, so that a test starts without one.
inline void ForgetUserFile() { fs::remove_all(fs::path(UserFile()).parent_path()); }

// A copy of the batch solver's executable in a fresh folder, standing in for the
// program's own file.
class OwnFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = MakeTempDir();
        exe = dir + "/quadr";
        fs::copy_file(QUADR_BINARY_DIR "/quadr-solve", exe);
        original = ReadAll(exe);
        ASSERT_GT(original.size(), 6u);
        ASSERT_NE(Tail(original).substr(0, 2), "\xCD\xAB");
        HeadlessSetOwnPath(exe);
        ForgetUserFile();
        // The program as run where it was built keeps its settings in its own file.
        SettingsInProgramFile = true;
        ForgetSettingsNotStored();
    }
    void TearDown() override {
        SettingsInProgramFile = false;
        ForgetSettingsNotStored();
        HeadlessSetOwnPath("");
        ForgetUserFile();
        fs::remove_all(dir);
        PrintSettings = DefaultSettings;
        SettingsPosition = 0;
    }
    std::string dir, exe, original;
};

// Enter on the highlighted value, the field emptied, the text typed, Enter.
inline std::vector<BiosKey> TypeValue(const std::string& text) {
    std::vector<BiosKey> keys = {Keys::Enter, Keys::Del, Keys::Del, Keys::Del, Keys::Del};
    for (char ch : text) keys.push_back(Keys::Ch(ch));
    keys.push_back(Keys::Enter);
    return keys;
}

inline std::vector<BiosKey> Then(std::vector<BiosKey> first, const std::vector<BiosKey>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Alt-P, down to CONFG, Enter: the settings dialog.
inline const std::vector<Step> OpenDialog = {Keys::Alt('p'), Keys::Down, Keys::Down, Keys::Down, Keys::Down, Keys::Enter};

}  // namespace settings_files
