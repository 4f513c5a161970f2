// File names that other systems can hold.
#include "base/names.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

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
