// A unit's values put on a design sheet, by the rules of the sheet: the
// header values (mtf/header.cpp), then the critical lines of every location
// in the sheet's order (mtf/crits.cpp), each step a function of its own.
#include "mtf/sheet.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/formatter.h"
#include "catalogue/lookup.h"
#include "mtf/sheet_work.h"

namespace mtfsheet {

void reportLine(Work &w, MtfLoss kind, const char *format, ...) {
    va_list args;
    va_start(args, format);
    w.out->reports.push_back(formatStringList(format, args));
    va_end(args);
    ++w.out->losses.lines[static_cast<int>(kind)];
}

int fail(Work &w, long line, const char *format, ...) {
    w.error->line = line;
    va_list args;
    va_start(args, format);
    w.error->why = formatStringList(format, args);
    va_end(args);
    return 1;
}

MtfName nameOf(Work &w, std::string_view name) {
    // Names differ most in their length and their last bytes.
    size_t h = name.size();
    if (!name.empty()) h = h * 31 + static_cast<unsigned char>(name.back()) * 7 + static_cast<unsigned char>(name[name.size() / 2]);
    h &= NameMemo::Places - 1;
    NameMemo &memo = w.names;
    if (memo.name[h].data() != nullptr && memo.name[h] == name) return memo.found[h];
    memo.name[h] = name;
    memo.found[h] = lookUpMtfName(name.data(), name.size(), w.clanUnit);
    return memo.found[h];
}

namespace {

// Folds only the ASCII letters, whatever the locale; bytes from 128 on must match exactly.
bool lowerEq(char a, char b) {
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    return a == b;
}

}  // namespace

// True when `text` holds `word`, without regard to case.
bool holds(const std::string &text, const char *word) {
    size_t n = strlen(word);
    // Written as `i + n <= size` because `size - n` would wrap round for a text shorter than the
    // word.
    for (size_t i = 0; i + n <= text.size(); ++i) {
        size_t k = 0;
        while (k < n && lowerEq(text[i + k], word[k])) ++k;
        if (k == n) return true;
    }
    return false;
}

// A key that the file lacks has an empty text, which starts with no word, so callers can test an
// optional value without looking at its line first.
bool startsWith(const std::string &text, const char *word) {
    size_t n = strlen(word);
    if (text.size() < n) return false;
    for (size_t k = 0; k < n; ++k)
        if (!lowerEq(text[k], word[k])) return false;
    return true;
}

bool leadingNumber(const std::string &text, long max, long *value, size_t *end) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i == text.size() || text[i] < '0' || text[i] > '9') return false;
    long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > max) return false;
    }
    *value = v;
    if (end != nullptr) *end = i;
    return true;
}

const char *sectionName(const Work &w, int s) {
    return w.unit->quadNames || w.out->sheet.quad ? MtfSections[s].quad : MtfSections[s].biped;
}

}  // namespace mtfsheet

// The row in the first table the classifier searches for the kind, or, for
// a rear-mounted item of a kind with rear forms, its "(R) " form.
const char *sheetItemText(ItemKind kind, int row, bool rear) {
    // Stays empty for a kind that no search step covers.
    const char *text = "";
    bool found = false;
    for (const SearchStep &step : SearchSteps) {
        if (step.kind != kind) continue;
        // Returned as soon as a rear step of the kind turns up, even after a plain text was found.
        // A kind without such a step falls back to its plain text although `rear` is set.
        if (isRearStep(step) && rear) return RearText[row];
        // `found` keeps the first table's text when a later step searches the same kind again.
        if (!isRearStep(step) && !found) text = step.texts[row], found = true;
    }
    return text;
}

int unitSheet(const MtfUnit &unit, UnitSheet *out, MtfError *error) {
    using namespace mtfsheet;
    *out = UnitSheet{};
    *error = MtfError{};
    Work w{&unit, out, error};
    SheetDescription &d = out->sheet;
    d.title = "Design sheet made by mtf2mep from an MTF unit";
    nameAndCode(w);
    if (techBase(w) != 0 || body(w) != 0 || construction(w) != 0) return 1;
    structureAndArmourTypes(w);
    if (armourValues(w) != 0) return 1;
    internalStructure(w);
    weaponsListed(w);
    criticalLines(w);
    if (unit.sectionLine[CentreLeg] != 0 && !startsWith(unit.config.text, "Tripod"))
        reportLine(w, MtfLoss::Item, "line %ld: 'Center Leg:' is a tripod's; it cannot reach the game",
                   unit.sectionLine[CentreLeg]);
    crossCheck(w);
    char why[200];  // sheetUnprintable's reasons are short: numbers, words and at most two texts of a line
    if (sheetUnprintable(d, why, sizeof why)) return fail(w, unit.chassis.line, "no sheet carries the unit: %s", why);
    return 0;
}

int mtfSheet(const char *bytes, size_t len, std::string *sheet, std::vector<std::string> *reports, MtfError *error,
             UnitLosses *losses) {
    sheet->clear();
    reports->clear();
    if (losses != nullptr) *losses = UnitLosses{};
    MtfUnit unit;
    UnitSheet out;
    if (readMtfUnit(bytes, len, &unit, error) != 0 || unitSheet(unit, &out, error) != 0) return 1;
    printPrintableSheet(out.sheet, sheet);  // unitSheet found it printable
    reports->swap(out.reports);
    if (losses != nullptr) *losses = out.losses;
    return 0;
}
