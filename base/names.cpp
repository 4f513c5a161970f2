// File names that other systems can hold.
#include "base/names.h"

#include <cerrno>
#include <cstring>

#include "base/os.h"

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
