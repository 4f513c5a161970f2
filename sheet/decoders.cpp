// Sheet field decoders.
#include "sheet/decoders.h"

#include <cstring>

#include "sheet/layout.h"

namespace {

// Signed code of a character, as the decoders' arithmetic sees it.
int code(char c) { return static_cast<signed char>(c); }

// Code of the character at `pos`, or 0 at or beyond the end of the text.
int codeAt(const char *text, int pos) {
    // Stepping through the earlier characters means text[pos] is read only when no terminator
    // comes before it, so a short line gives 0 instead of a read past its end.
    for (int i = 0; i < pos; ++i)
        if (text[i] == 0) return 0;
    return code(text[pos]);
}

int16_t twoDigits(const char *line, int pos) {
    // Nothing checks for digits: a blank before '5' gives 10 * (32 - 48) + 5 = -155, and two
    // positions past the end give -528.
    return static_cast<int16_t>(10 * (codeAt(line, pos) - 48) + (codeAt(line, pos + 1) - 48));
}

}  // namespace

int16_t getWord(const char *String, const char *word) { return strcmp(String, word) == 0 ? 1 : 0; }

int8_t isDigit(char input) { return code(input) >= '0' && code(input) <= '9' ? 1 : 0; }

int32_t ConvertString(const char *string) {
    int32_t number = 0;
    int digits = 0;
    // The limit counts digits, leading zeros included, so "000000012" gives 1.
    for (int i = 0; string[i] != 0 && digits < 8; ++i) {
        if (!isDigit(string[i])) continue;
        number = number * 10 + (code(string[i]) - 48);
        ++digits;
    }
    return number;
}

char *getCode(char *String) {
    int i = 0;
    int len = static_cast<int>(strlen(String));
    while (i + 5 < len && String[i + 5] != ' ') {
        String[i] = String[i + 5];
        ++i;
    }
    // The blank that stopped the copy lies five places further on and survives for getName to
    // find.
    String[i] = 0;
    return String;
}

char *getName(char *String, int len) {
    // The scan is bounded by `len`, since getCode's terminator now stands before the rest of the
    // line.
    int space = 0;
    while (space < len && String[space] != ' ') ++space;
    if (space == len) {
        String[0] = 0;
        return String;
    }
    int j = space + 1;
    int i = j;
    // A single blank belongs to the name, even as the line's last character.
    while (i < len && !(String[i] == ' ' && i + 1 < len && String[i + 1] == ' ')) {
        String[i - j] = String[i];
        ++i;
    }
    String[i - j] = 0;
    return String;
}

int16_t getArmour(const char *String) { return twoDigits(String, ArmourColumn); }
int16_t getStruct(const char *String) { return twoDigits(String, StructureColumn); }

int16_t getType(const char *String) { return getWord(String, QuadWord); }
int16_t getEngine(const char *String) { return getWord(String, XLWord); }
int16_t getHeatSink(const char *String) { return getWord(String, DoubleWord); }
int16_t getArmourType(const char *String) { return getWord(String, FerroFibreWord); }
int16_t getStructType(const char *String) { return getWord(String, EndoSteelWord); }

int16_t getTechBase(const char *Origin, const char *TechBase) {
    if (!getWord(Origin, InnerSphere)) return 0;
    // Digits anywhere in the line join the year: "2 3050" becomes 23050 and gives 0.
    int32_t year = ConvertString(TechBase);
    for (int16_t code = 1; code < 4; ++code)
        if (year == TechBaseYears[code]) return code;
    return 0;
}
