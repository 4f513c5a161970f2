// File names that other systems can hold.
#include "base/names.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "base/os.h"
#include "base/text.h"

namespace {

// The device names Windows keeps whatever the extension, in upper case; the
// numbered ones stand here without their digit.
const char *const Devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
const char *const NumberedDevices[] = {"COM", "LPT"};
// The digits a numbered device takes: 1 to 9, and the superscripts 1, 2, 3 in UTF-8.
const char *const SuperscriptDigits[] = {"\xc2\xb9", "\xc2\xb2", "\xc2\xb3"};

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// True when `text` starts with the upper-case ASCII word `word`, in any letter case.
bool startsWithWord(const std::string &text, const char *word) {
    size_t len = strlen(word);
    if (text.size() < len) return false;
    for (size_t i = 0; i < len; ++i)
        if (upper(text[i]) != word[i]) return false;
    return true;
}

// The characters that make no plain file name on some system.
bool forbidden(unsigned char c) { return c < 32 || c == 127 || strchr("\\/:*?\"<>|", c) != nullptr; }

// `name` in one letter case, as a disk that ignores letter case compares
// names: ASCII, the Latin-1 letters and the Greek capitals (every letter a
// DOS text of code page 437 can hold) in lower case.
std::string folded(const std::string &name) {
    std::string out = name;
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c - 'A' + 'a');
        } else if (c == 0xc3 && i + 1 < out.size()) {
            unsigned char d = static_cast<unsigned char>(out[i + 1]);
            if (d >= 0x80 && d <= 0x9e && d != 0x97) out[i + 1] = static_cast<char>(d + 0x20);  // U+00C0-U+00DE
            ++i;
        } else if ((c == 0xce) && i + 1 < out.size()) {
            unsigned char d = static_cast<unsigned char>(out[i + 1]);
            if (d >= 0x91 && d <= 0x9f) {
                out[i + 1] = static_cast<char>(d + 0x20);  // U+0391-U+039F to U+03B1-U+03BF
            } else if (d >= 0xa0 && d <= 0xa9 && d != 0xa2) {
                out[i] = static_cast<char>(0xcf);  // U+03A0-U+03A9 to U+03C0-U+03C9
                out[i + 1] = static_cast<char>(d - 0x20);
            }
            ++i;
        }
    }
    return out;
}

}  // namespace

bool isDeviceName(const std::string &name) {
    std::string base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (const char *device : Devices)
        if (base.size() == strlen(device) && startsWithWord(base, device)) return true;
    for (const char *device : NumberedDevices) {
        if (!startsWithWord(base, device)) continue;
        const std::string digit = base.substr(strlen(device));
        if (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') return true;
        for (const char *super : SuperscriptDigits)
            if (digit == super) return true;
    }
    return false;
}

std::string portableName(const std::string &name) {
    std::string saved = name;
    for (char &c : saved)
        if (forbidden(static_cast<unsigned char>(c))) c = '_';
    size_t lastDot = saved.rfind('.');
    for (size_t i = 0; i < saved.size() && saved[i] == '.' && i < lastDot; ++i) saved[i] = '_';
    return isDeviceName(saved) ? "_" + saved : saved;
}

std::string sheetPathOf(const char *name) {
    std::string path = std::string(name) + ".mep";
    size_t len = strlen(name);
    bool named = len >= 4 && upper(name[len - 4]) == '.' && upper(name[len - 3]) == 'M' && upper(name[len - 2]) == 'E' &&
                 upper(name[len - 1]) == 'P';
    if (!named) return path;
    const char *kind = nullptr;
    if (osFileKind(path.c_str(), &kind) == 0 || errno != ENOENT) return path;
    return osFileKind(name, &kind) == 0 && kind == nullptr ? std::string(name) : path;
}

const char *windowsCodeFault(const char *code) {
    static char why[96];
    size_t len = strlen(code);
    for (size_t i = 0; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(code[i]);
        if (c < 32 || c == 127) return "holds a control byte, which no Windows file name may hold";
        if (c != '/' && forbidden(c)) {
            snprintf(why, sizeof why, "holds '%c', which no Windows file name may hold", c);
            return why;
        }
    }
    // The file is <Code>.mec; Windows drops a dot or a blank at the end of a
    // name's part, so "AB." would name the file "AB..mec" as another.
    if (len > 0 && code[len - 1] == '.') return "ends in a dot, which Windows drops from a name";
    if (len > 0 && code[len - 1] == ' ') return "ends in a blank, which Windows drops from a name";
    if (!isDeviceName(dosText(code, len))) return nullptr;
    // The device as the name before any dot, blanks at its end ignored, in upper case.
    size_t stem = strcspn(code, ".");
    while (stem > 0 && code[stem - 1] == ' ') --stem;
    std::string device(code, stem);
    for (char &c : device) c = upper(c);
    snprintf(why, sizeof why, "names the Windows device %s", device.c_str());
    return why;
}

std::vector<std::string> namesForOneFolder(const std::vector<std::string> &names) {
    std::vector<std::string> saved;
    std::set<std::string> taken;
    for (const std::string &name : names) {
        const std::string plain = portableName(name);
        size_t dot = plain.rfind('.');
        if (dot == 0 || dot == std::string::npos) dot = plain.size();
        std::string entry = plain;
        for (int n = 2; taken.count(folded(entry)) != 0; ++n)
            entry = plain.substr(0, dot) + " (" + std::to_string(n) + ")" + plain.substr(dot);
        taken.insert(folded(entry));
        saved.push_back(entry);
    }
    return saved;
}
