// The credits store of the help screen: three readable credit lines and a 6-byte key
// from data/credits.txt, scrambled into the 256-byte store that the program checks
// and unscrambles at start-up.
//
// Input lines: "key" and six hexadecimal bytes, once; "line " followed by a credit
// text, three times; blank lines and lines starting with '#' are ignored.
//
// Store layout (bytes counted from 1): bytes 1-240 hold the texts, each a length byte
// and its characters, the list closed by a length byte of 0 and filled with zeros;
// bytes 241-255 are zero; byte 256 is the exclusive-or of bytes 1-255 as stored.
// Bytes 1-240 are scrambled by combining each with two consecutive key bytes, the key
// used cyclically, which is its own inverse.
#include <cstdlib>

#include "tools/gen.h"

namespace {

constexpr size_t StoreSize = 256;
constexpr size_t ListBytes = 240;     // bytes 1-240: the scrambled list
constexpr size_t CheckByte = 255;     // byte 256, counted from 0
constexpr size_t KeyLength = 6;
constexpr size_t CreditLineCount = 3;
constexpr size_t MaxLineLength = 71;  // the width the help page centres them in
constexpr char FirstPrintable = ' ', LastPrintable = '~';

// Combines bytes 1-240 of the store with the key, byte j with key bytes i and i + 1.
void Scramble(std::vector<uint8_t>& store, const std::vector<uint8_t>& key) {
    size_t i = 0;
    for (size_t j = 0; j < ListBytes; ++j) {
        const size_t next = (i + 1) % key.size();
        store[j] = static_cast<uint8_t>(key[i] ^ store[j] ^ key[next]);
        i = next;
    }
}

// Reads "key XX XX XX XX XX XX"; false with error set when the bytes are not right.
bool ParseKey(const std::string& rest, std::vector<uint8_t>& key, std::string& error) {
    key.clear();
    size_t pos = 0;
    while (pos < rest.size()) {
        if (rest[pos] == ' ') {
            ++pos;
            continue;
        }
        const size_t end = rest.find(' ', pos);
        const std::string word = rest.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        char* stop = nullptr;
        const unsigned long value = std::strtoul(word.c_str(), &stop, 16);
        if (word.size() != 2 || *stop != '\0' || value > 0xFF) {
            error = "key byte \"" + word + "\" is not two hexadecimal digits";
            return false;
        }
        key.push_back(static_cast<uint8_t>(value));
        pos = end == std::string::npos ? rest.size() : end;
    }
    if (key.size() != KeyLength) {
        error = "the key needs " + std::to_string(KeyLength) + " bytes, found " + std::to_string(key.size());
        return false;
    }
    // Two equal neighbours would leave every sixth byte unscrambled.
    for (size_t i = 0; i < KeyLength; ++i)
        if (key[i] == key[(i + 1) % KeyLength]) {
            error = "key bytes " + std::to_string(i + 1) + " and " + std::to_string((i + 1) % KeyLength + 1) +
                    " are equal";
            return false;
        }
    return true;
}

// Checks one credit text: printable ASCII, 1 to 71 characters.
bool CheckLine(const std::string& text, std::string& error) {
    if (text.empty() || text.size() > MaxLineLength) {
        error = "a credit line needs 1 to " + std::to_string(MaxLineLength) + " characters, found " +
                std::to_string(text.size());
        return false;
    }
    for (char c : text)
        if (c < FirstPrintable || c > LastPrintable) {
            error = "a credit line may hold printable ASCII characters only";
            return false;
        }
    return true;
}

}  // namespace

std::string GenCredits(const std::vector<std::string>& lines, std::string& error) {
    std::vector<uint8_t> key;
    std::vector<std::string> credits;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        const std::string where = "line " + std::to_string(n + 1) + ": ";
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("key ", 0) == 0) {
            if (!key.empty()) {
                error = where + "a second key";
                return {};
            }
            if (!ParseKey(line.substr(4), key, error)) {
                error = where + error;
                return {};
            }
        } else if (line.rfind("line ", 0) == 0) {
            const std::string text = line.substr(5);
            if (!CheckLine(text, error)) {
                error = where + error;
                return {};
            }
            credits.push_back(text);
        } else {
            error = where + "expected \"key\" or \"line\"";
            return {};
        }
    }
    if (key.empty()) {
        error = "no key";
        return {};
    }
    if (credits.size() != CreditLineCount) {
        error = "expected " + std::to_string(CreditLineCount) + " credit lines, found " +
                std::to_string(credits.size());
        return {};
    }

    std::vector<uint8_t> store(StoreSize, 0);
    size_t at = 0;
    for (const std::string& text : credits) {
        store[at++] = static_cast<uint8_t>(text.size());
        for (char c : text) store[at++] = static_cast<uint8_t>(c);
    }
    // The closing length byte 0 and the filler are already zero; three lines of at
    // most 71 characters take at most 217 of the 240 bytes.
    Scramble(store, key);
    uint8_t check = 0;
    for (size_t j = 0; j < CheckByte; ++j) check ^= store[j];
    store[CheckByte] = check;

    // The key record: its length byte, then the key bytes.
    std::vector<uint8_t> keyRecord(1 + key.size());
    keyRecord[0] = static_cast<uint8_t>(key.size());
    for (size_t i = 0; i < key.size(); ++i) keyRecord[1 + i] = key[i];
    return "#include <cstdint>\nextern const uint8_t CreditsStore[256];\nextern const uint8_t CreditsKey[7];\n"
           "const uint8_t CreditsStore[256] = {\n" +
           ByteArrayBody(store) + "};\nconst uint8_t CreditsKey[7] = {\n" + ByteArrayBody(keyRecord) + "};\n";
}
