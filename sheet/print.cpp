// The sheet printer.
#include "sheet/print.h"

#include <cassert>
#include <cstdarg>
#include <cstring>

#include "base/formatter.h"
#include "sheet/decoders.h"
#include "sheet/header.h"

namespace {

constexpr int NameLineLen = LineSize - 1;  // longest header line the reader keeps

// What the printer writes on the lines before the location lines that the
// converter skips, by line; every other such line is the title, the name,
// the origin and year, or a value line of HeaderLines, which a new one may
// take from these.
struct SkippedLine {
    int line;
    const char *text;
};
constexpr SkippedLine SkippedLines[] = {
    {3, "Designer: unknown"}, {4, "Role: unknown"}, {5, "Rules: unknown"}, {6, "Cost: unknown"}, {7, "BV: unknown"},
    {8, "------------------------------"}, {20, "------------------------------"},
    {21, "Location   Armour   Internal"}, {22, ""}, {23, "Armour and internal structure"},
};
constexpr const char *skippedText(int line) {
    for (const SkippedLine &k : SkippedLines)
        if (k.line == line) return k.text;
    return nullptr;
}
// Each line before the location lines holds one thing the converter reads,
// or else a skipped line's text.
constexpr bool eachLineOnce() {
    for (int line = TitleLine; line < FirstLocationLine; ++line) {
        const int read = (line == TitleLine || line == NameLine || line == OriginLine || line == YearLine ? 1 : 0) +
                         (headerLineIndex(line) >= 0 ? 1 : 0);
        if (read > 1 || (read == 0 && skippedText(line) == nullptr)) return false;
    }
    return true;
}
static_assert(eachLineOnce(), "every line before the location lines written, each once");
constexpr const char *BeforeCrits[] = {"Notes: 0", "==============================", "Critical hits",
                                       "---------------"};
constexpr const char *Closing[] = {"", "End of sheet"};
static_assert(CritLocationColumn == CritNumberColumn + CritNumberWidth && CritNumberWidth == 3 &&
                  CritTextColumn == CritLocationColumn + CritLocationWidth + 2,
              "a printed critical line: three columns of number, the code, two blanks, the text");
static_assert(sizeof BeforeCrits / sizeof BeforeCrits[0] == 1 + SkippedAfterCount, "the count, then the lines skipped");

void addLine(std::string &sheet, const char *text) {
    sheet += text;
    sheet += "\r\n";
}

// The two characters that read back as `value` (0..255): 10 * (a - 48) + (b - 48).
void putPair(char *at, int value) {
    at[0] = static_cast<char>('0' + value / 10);
    at[1] = static_cast<char>('0' + value % 10);
}

// The location line of row `row` of LocationLines.
void locationLine(const SheetDescription &d, const LocationLine &row, char *line, size_t size) {
    char armour[3] = {}, structure[3] = {};
    putPair(armour, d.armour[row.armour]);
    if (row.structure < 0) {
        formatText(line, size, "%s%s rear", locationCode(row.armour - RearOffset), armour);
    } else {
        putPair(structure, d.structure[row.structure]);
        formatText(line, size, "%s%s armour %s internal", locationCode(row.armour), armour, structure);
        assert((getStruct(line) & 0xFF) == d.structure[row.structure]);
    }
    assert((getArmour(line) & 0xFF) == d.armour[row.armour]);
}

void critLine(const SheetCrit &c, char *line, size_t size) {
    char number[8] = "   ";
    if (c.number > 0) formatText(number, sizeof number, c.number < 100 ? "%2d " : "%3d", c.number);
    formatText(line, size, "%s%s%s%s", number, locationCode(c.loc), c.text.empty() ? "" : "  ", c.text.c_str());
}

bool inRange(int value, int low, int high) { return value >= low && value <= high; }

// The first byte of `text` that no sheet line carries, or -1.
int unreadableByte(const std::string &text) {
    for (unsigned char c : text)
        if (c == 10 || c == 13 || c == 26) return c;
    return -1;
}

bool say(char *why, size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));
bool say(char *why, size_t size, const char *format, ...) {
    if (size > 0) {
        va_list args;
        va_start(args, format);
        formatList(why, size, format, args);
        va_end(args);
    }
    return true;
}

}  // namespace

bool sheetNameLine(const std::string &code, const std::string &name, std::string *line) {
    std::string candidates[12];
    int n = 0;
    std::string lead = code.size() >= 4 ? "Mech " : "Mech:";
    candidates[n++] = lead + code + (name.empty() ? "" : " " + name);
    for (size_t s = code.size() + 1; s <= 4; ++s) {
        std::string pre = std::string("Mech").substr(0, s) + " " + name;
        candidates[n++] = pre;
        candidates[n++] = pre + "  ";
        if (pre.size() + 2 <= 5) candidates[n++] = pre + "  " + std::string(5 - pre.size() - 2, 'x') + code;
    }
    for (int i = 0; i < n; ++i) {
        const std::string &c = candidates[i];
        if (c.size() > NameLineLen) continue;
        char buffer[NameLineLen + 1];
        memcpy(buffer, c.c_str(), c.size() + 1);
        std::string gotCode = getCode(buffer);
        std::string gotName = getName(buffer, static_cast<int>(c.size()));
        if (gotCode == code && gotName == name) {
            *line = c;
            return true;
        }
    }
    return false;
}

bool sheetUnprintable(const SheetDescription &d, char *why, size_t size) {
    std::string line;
    for (const std::string *text : {&d.title, &d.code, &d.name})
        if (int c = unreadableByte(*text); c >= 0) return say(why, size, "a text holds the byte %d, which ends or leaves a sheet line", c);
    if (d.title.size() > static_cast<size_t>(OtherLineSize - 1))
        return say(why, size, "a title of %zu characters (the line keeps %d)", d.title.size(), OtherLineSize - 1);
    if (!sheetNameLine(d.code, d.name, &line))
        return say(why, size, "no name line of %d characters gives the code and the name", NameLineLen);
    if (!inRange(d.techBase, 0, 3)) return say(why, size, "tech base %d (0 to 3)", d.techBase);
    if (!d.origin.empty() || !d.year.empty()) {
        for (const std::string *text : {&d.origin, &d.year}) {
            if (int c = unreadableByte(*text); c >= 0)
                return say(why, size, "the origin or year holds the byte %d, which ends or leaves a sheet line", c);
            if (text->size() > static_cast<size_t>(LineSize - 1))
                return say(why, size, "an origin or year of %zu characters (the line keeps %d)", text->size(), LineSize - 1);
        }
        if (d.techBase != 0 || getTechBase(d.origin.c_str(), d.year.c_str()) != 0)
            return say(why, size, "the origin '%s' and year '%s' give a tech base other than 0", d.origin.c_str(),
                       d.year.c_str());
    }
    for (const HeaderLine &h : HeaderLines)
        if (h.number != nullptr && !inRange(d.*h.number, 0, 65535))
            return say(why, size, "%s %d (0 to 65535)", h.name, d.*h.number);
    for (int i = 0; i < NumArmour; ++i)
        if (!inRange(d.armour[i], 0, 255)) return say(why, size, "armour %d of %s (0 to 255)", d.armour[i], armourCode(i));
    for (int i = 0; i < NumLocations; ++i)
        if (!inRange(d.structure[i], 0, 255))
            return say(why, size, "structure %d of %s (0 to 255)", d.structure[i], locationCode(i));
    if (!inRange(d.crits, 0, CritLines)) return say(why, size, "%d critical lines (a sheet has %d)", d.crits, CritLines);
    for (int i = 0; i < d.crits; ++i) {
        const SheetCrit &c = d.crit[i];
        if (!inRange(c.loc, -1, NumLocations - 1)) return say(why, size, "critical line %d: location %d", i + 1, c.loc);
        if (!inRange(c.number, 0, 999)) return say(why, size, "critical line %d: item number %d", i + 1, c.number);
        if (c.text.size() > static_cast<size_t>(CritTextRoom))
            return say(why, size, "critical line %d: an item text of %zu characters (a line keeps %d)", i + 1,
                       c.text.size(), CritTextRoom);
        if (int b = unreadableByte(c.text); b >= 0)
            return say(why, size, "critical line %d: the byte %d ends or leaves a sheet line", i + 1, b);
    }
    return false;
}

int printSheet(const SheetDescription &d, std::string *out) {
    out->clear();
    std::string name;
    if (sheetUnprintable(d, nullptr, 0) || !sheetNameLine(d.code, d.name, &name)) return 1;
    std::string &s = *out;
    char line[64];
    for (int at = TitleLine; at < FirstLocationLine; ++at) {
        const int row = headerLineIndex(at);
        if (at == TitleLine) {
            addLine(s, d.title.c_str());
        } else if (at == NameLine) {
            addLine(s, name.c_str());
        } else if (at == OriginLine || at == YearLine) {
            // Tech base 0 is any pair but the three known years of the Inner Sphere.
            if (!d.origin.empty() || !d.year.empty()) {
                addLine(s, (at == OriginLine ? d.origin : d.year).c_str());
            } else if (at == OriginLine) {
                addLine(s, InnerSphere);
            } else {
                formatText(line, sizeof line, "Year: %d", d.techBase == 0 ? 3025 : TechBaseYears[d.techBase]);
                assert(getTechBase(InnerSphere, line) == d.techBase);
                addLine(s, line);
            }
        } else if (row >= 0 && HeaderLines[row].word != nullptr) {
            const HeaderLine &h = HeaderLines[row];
            addLine(s, d.*h.flag ? h.word : h.zero);
        } else if (row >= 0) {
            formatText(line, sizeof line, "%s%d", HeaderLines[row].label, d.*HeaderLines[row].number);
            addLine(s, line);
        } else {
            addLine(s, skippedText(at));
        }
    }
    for (const LocationLine &row : LocationLines) {
        locationLine(d, row, line, sizeof line);
        addLine(s, line);
    }
    for (const char *text : BeforeCrits) addLine(s, text);
    for (int i = 0; i < CritLines; ++i) {
        line[0] = 0;
        if (i < d.crits) critLine(d.crit[i], line, sizeof line);
        addLine(s, line);
    }
    for (const char *text : Closing) addLine(s, text);
    return 0;
}

int printSheet(const SheetDescription &d, FILE *out) {
    std::string sheet;
    if (printSheet(d, &sheet) != 0) return 1;
    return fwrite(sheet.data(), 1, sheet.size(), out) == sheet.size() && fflush(out) == 0 ? 0 : -1;
}
