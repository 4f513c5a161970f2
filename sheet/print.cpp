// The sheet printer.
#include "sheet/print.h"

#include <cassert>
#include <cstdarg>
#include <cstring>
#include <string>

#include "base/bytes.h"
#include "base/formatter.h"
#include "sheet/decoders.h"
#include "sheet/header.h"

namespace {

// One less than LineSize, which leaves room for the terminator in a buffer of LineSize characters.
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
// The room the printer makes for a line that is not one of the
// description's texts: every fixed text, a number line's label with the
// widest number and a location or critical line's fixed columns fit it.
constexpr size_t FixedLineRoom = 64;
constexpr size_t WidestNumber = 20;  // digits and sign of a long long
constexpr bool fixedTextsFit() {
    // A fixed text, and room for `after` bytes more on its line.
    auto fits = [](const char *text, size_t after) {
        return text == nullptr || std::char_traits<char>::length(text) + after <= FixedLineRoom;
    };
    bool all = fits(InnerSphere, 0) && fits("Year: ", WidestNumber);
    for (const SkippedLine &k : SkippedLines) all = all && fits(k.text, 0);
    for (const HeaderLine &h : HeaderLines) all = all && fits(h.word, 0) && fits(h.zero, 0) && fits(h.label, WidestNumber);
    for (const char *text : BeforeCrits) all = all && fits(text, 0);
    for (const char *text : Closing) all = all && fits(text, 0);
    return all;
}
static_assert(fixedTextsFit(), "every fixed line within the printer's room for it");
static_assert(CritLocationColumn == CritNumberColumn + CritNumberWidth && CritNumberWidth == 3 &&
                  CritTextColumn == CritLocationColumn + CritLocationWidth + 2,
              "a printed critical line: three columns of number, the code, two blanks, the text");
static_assert(sizeof BeforeCrits / sizeof BeforeCrits[0] == 1 + SkippedAfterCount, "the count, then the lines skipped");

// The sheet's lines are built from their pieces (fixed texts, the
// description's texts, each to its first NUL as a C string is, and numbers)
// in a buffer that goes to the sheet in a few large appends.
struct SheetBytes {
    std::string *sheet = nullptr;
    char buffer[2048];  // left unset: only its used bytes are read
    size_t used = 0;
};

void flush(SheetBytes &s) {
    s.sheet->append(s.buffer, s.used);
    s.used = 0;
}

// Room for a line of up to FixedLineRoom bytes and its line end.
char *lineRoom(SheetBytes &s) {
    if (s.used + FixedLineRoom + 2 > sizeof s.buffer) flush(s);
    return s.buffer + s.used;
}

// Ends the line whose bytes stand in the buffer up to `end`.
void endLine(SheetBytes &s, char *end) {
    end[0] = '\r';
    end[1] = '\n';
    s.used = static_cast<size_t>(end + 2 - s.buffer);
}

// A line of any length.
void putLine(SheetBytes &s, const char *text, size_t len) {
    if (s.used + len + 2 > sizeof s.buffer) {
        flush(s);
        if (len + 2 > sizeof s.buffer) {
            s.sheet->append(text, len).append("\r\n", 2);
            return;
        }
    }
    endLine(s, putBytes(s.buffer + s.used, text, len));
}

void putText(SheetBytes &s, const char *text) { putLine(s, text, strlen(text)); }

char *putFixed(char *at, const char *text) { return putBytes(at, text, strlen(text)); }

// `value` in decimal, right-aligned in `width` columns as "%*d" gives it.
char *putNumber(char *at, long long value, size_t width) {
    if (value >= 0 && value < 100) {  // the common number, put in its place at once
        for (size_t len = value < 10 ? 1 : 2; width > len; --width) *at++ = ' ';
        return putDecimal(at, value);
    }
    char digits[24];
    size_t len = static_cast<size_t>(putDecimal(digits, value) - digits);
    for (; width > len; --width) *at++ = ' ';
    return putBytes(at, digits, len);
}

// Where in `text` to look byte by byte for a byte below `limit`: the start
// of its first eight-byte word that holds one, or of its last bytes, too few
// for a word. No such byte stands before it.
size_t firstMarkedWord(std::string_view text, unsigned limit) {
    size_t i = 0;
    while (text.size() - i >= 8 && bytesBelow(loadWord<uint64_t>(text.data() + i), limit) == 0) i += 8;
    return i;
}

// The length of `text` up to its first NUL, or all of it.
size_t beforeNul(std::string_view text) {
    size_t i = firstMarkedWord(text, 1);
    while (i < text.size() && text[i] != 0) ++i;
    return i;
}

// The two characters that read back as `value` (0..255): 10 * (a - 48) + (b - 48).
char *putPair(char *at, int value) {
    at[0] = static_cast<char>('0' + value / 10);
    at[1] = static_cast<char>('0' + value % 10);
    return at + 2;
}

// The location line of row `row` of LocationLines into `line`; gives its end.
char *locationLine(const SheetDescription &d, const LocationLine &row, char *line) {
    char *at;
    if (row.structure < 0) {
        at = putBytes(putPair(putFixed(line, locationCode(row.armour - RearOffset)), d.armour[row.armour]), " rear", 5);
    } else {
        at = putPair(putBytes(putPair(putFixed(line, locationCode(row.armour)), d.armour[row.armour]), " armour ", 8),
                     d.structure[row.structure]);
        at = putBytes(at, " internal", 9);
    }
    *at = 0;
    assert(row.structure < 0 || (getStruct(line) & 0xFF) == d.structure[row.structure]);
    assert((getArmour(line) & 0xFF) == d.armour[row.armour]);
    return at;
}

// A critical line: the number in three columns ("%2d " below 100, "%3d"
// from 100; blanks for 0), the location's code, and two blanks and the text
// where there is one.
void critLine(SheetBytes &s, const SheetCrit &c) {
    char *at = lineRoom(s);
    if (c.number <= 0)
        at = putBytes(at, "   ", 3);
    else if (c.number < 100)
        *(at = putNumber(at, c.number, 2))++ = ' ';
    else
        at = putNumber(at, c.number, 3);
    at = putBytes(at, locationCode(c.loc), LocationCodeLen);
    if (c.text.empty()) return endLine(s, at);
    at = putBytes(at, "  ", 2);
    // The text to its first NUL, as a C string holds it.
    const size_t len = beforeNul(c.text);
    if (static_cast<size_t>(at - s.buffer) + len + 2 <= sizeof s.buffer) {
        moveBytes(at, c.text.data(), len);
        return endLine(s, at + len);
    }
    s.used = static_cast<size_t>(at - s.buffer);
    flush(s);
    putLine(s, c.text.data(), len);
}

bool inRange(int value, int low, int high) { return value >= low && value <= high; }

// The first byte of `text` that no sheet line carries, or -1: the line
// end, the carriage return and the Ctrl-Z that ends the input.
int unreadableByte(std::string_view text) {
    // All three are below 32.
    for (size_t i = firstMarkedWord(text, 32); i < text.size(); ++i)
        if (text[i] == '\n' || text[i] == '\r' || text[i] == '\x1a') return static_cast<unsigned char>(text[i]);
    return -1;
}

// Declared apart from its definition because GCC takes the format attribute on a declaration; with
// it the compiler checks each message's arguments against its format.
bool say(char *why, size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));
bool say(char *why, size_t size, const char *format, ...) {
    // A size of 0 asks for the verdict without the text, so `why` may then be null. The result is
    // true in either case, which lets a failed check return this call directly.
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
    // Each candidate in turn, as the reader would take it; the first that
    // gives the code and the name back is the line.
    auto gives = [&](std::string &&c) {
        if (c.size() > NameLineLen) return false;
        char buffer[NameLineLen + 1];
        memcpy(buffer, c.c_str(), c.size() + 1);
        std::string gotCode = getCode(buffer);
        std::string gotName = getName(buffer, static_cast<int>(c.size()));
        if (gotCode != code || gotName != name) return false;
        *line = std::move(c);
        return true;
    };
    std::string lead = code.size() >= 4 ? "Mech " : "Mech:";
    if (gives(lead + code + (name.empty() ? "" : " " + name))) return true;
    for (size_t s = code.size() + 1; s <= 4; ++s) {
        const std::string pre = std::string("Mech").substr(0, s) + " " + name;
        if (gives(std::string(pre)) || gives(pre + "  ")) return true;
        if (pre.size() + 2 <= 5 && gives(pre + "  " + std::string(5 - pre.size() - 2, 'x') + code)) return true;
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
    if (sheetUnprintable(d, nullptr, 0)) return 1;
    printPrintableSheet(d, out);
    return 0;
}

void printPrintableSheet(const SheetDescription &d, std::string *out) {
    std::string name;
    bool named = sheetNameLine(d.code, d.name, &name);  // as sheetUnprintable found
    assert(named && !sheetUnprintable(d, nullptr, 0));
    (void)named;
    out->clear();
    out->reserve(4096);
    SheetBytes s;
    s.sheet = out;
    for (int line = TitleLine; line < FirstLocationLine; ++line) {
        const int row = headerLineIndex(line);
        if (line == TitleLine) {
            putText(s, d.title.c_str());
        } else if (line == NameLine) {
            putText(s, name.c_str());
        } else if (line == OriginLine || line == YearLine) {
            // Tech base 0 is any pair but the three known years of the Inner Sphere.
            if (!d.origin.empty() || !d.year.empty()) {
                putText(s, (line == OriginLine ? d.origin : d.year).c_str());
            } else if (line == OriginLine) {
                putText(s, InnerSphere);
            } else {
                char *year = lineRoom(s);
                char *end = putNumber(putFixed(year, "Year: "), d.techBase == 0 ? 3025 : TechBaseYears[d.techBase], 0);
                *end = 0;
                assert(getTechBase(InnerSphere, year) == d.techBase);
                endLine(s, end);
            }
        } else if (row >= 0 && HeaderLines[row].word != nullptr) {
            const HeaderLine &h = HeaderLines[row];
            putText(s, d.*h.flag ? h.word : h.zero);
        } else if (row >= 0) {
            endLine(s, putNumber(putFixed(lineRoom(s), HeaderLines[row].label), d.*HeaderLines[row].number, 0));
        } else {
            putText(s, skippedText(line));
        }
    }
    for (const LocationLine &row : LocationLines) endLine(s, locationLine(d, row, lineRoom(s)));
    for (const char *text : BeforeCrits) putText(s, text);
    for (int i = 0; i < CritLines; ++i) {
        if (i < d.crits)
            critLine(s, d.crit[i]);
        else
            endLine(s, lineRoom(s));
    }
    for (const char *text : Closing) putText(s, text);
    flush(s);
}

int printSheet(const SheetDescription &d, FILE *out) {
    std::string sheet;
    // The whole sheet is built in memory first, so a refused one writes nothing to the stream.
    if (printSheet(d, &sheet) != 0) return 1;
    // The flush brings out a write error that buffering would hide until later. On -1 part of the
    // sheet may already be written.
    return fwrite(sheet.data(), 1, sheet.size(), out) == sheet.size() && fflush(out) == 0 ? 0 : -1;
}
