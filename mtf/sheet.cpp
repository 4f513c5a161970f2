// A unit's values put on a design sheet, by the rules of the sheet: each
// header word the converter knows, internal structure by tons, and the
// critical lines of every location in the sheet's order.
#include "mtf/sheet.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/text.h"
#include "catalogue/catalogue.h"
#include "catalogue/lookup.h"
#include "catalogue/mtfnames.h"
#include "record/mech.h"

namespace {

// Internal structure by tons: centre torso, side torso, arm, leg (the head
// always 3; a quad's four legs all take the leg column).
struct StructureRow {
    // Weights rise from row to row in steps of 5, and internalStructure depends on that order: it
    // keeps the last row that is not above the unit's weight.
    int16_t tons;
    int8_t ct, side, arm, leg;
};
// Seventeen rows; internalStructure names the heaviest as index 16, so a row added or removed here
// changes that index too.
constexpr StructureRow StructureRows[] = {
    // tons  CT side arm leg
    {20,   6,  5,  3,  4},  {25,   8,  6,  4,  6},  {30,  10,  7,  5,  7},  {35,  11,  8,  6,  8},
    {40,  12, 10,  6, 10},  {45,  14, 11,  7, 11},  {50,  16, 12,  8, 12},  {55,  18, 13,  9, 13},
    {60,  20, 14, 10, 14},  {65,  21, 15, 10, 15},  {70,  22, 15, 11, 15},  {75,  23, 16, 12, 16},
    {80,  25, 17, 13, 17},  {85,  27, 18, 14, 18},  {90,  29, 19, 15, 19},  {95,  30, 20, 16, 20},
    {100, 31, 21, 17, 21},
};
constexpr int HeadStructure = 3;

// The eras that give tech base codes 1, 2 and 3: before 3050, to 3054, from 3055.
constexpr int EraOf3050 = 3050, EraOf3055 = 3055;

// Folds only the ASCII letters, whatever the locale; bytes from 128 on must match exactly.
bool lowerEq(char a, char b) {
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    return a == b;
}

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

// The whole number that `text` starts with (after blanks), into `value`;
// false when it starts with no digit or the number exceeds `max`.
bool leadingNumber(const std::string &text, long max, long *value, size_t *end = nullptr) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    // A sign is no digit, so "-5" is refused rather than read as a negative number. Only blanks
    // are skipped before the digits, not tabs.
    if (i == text.size() || text[i] < '0' || text[i] > '9') return false;
    long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        // Checked after each digit, so `v` never grows past ten times `max` plus nine and a long
        // run of digits cannot overflow. With a `max` of 65535, "65536" stops at its last digit;
        // `value` and `end` are then left as they were.
        if (v > max) return false;
    }
    *value = v;
    if (end != nullptr) *end = i;
    return true;
}

// What the steps of unitSheet share while one unit is converted. Early steps set the flags
// (techBase the two Clan ones, engine `xl`), location reads them and fills the counts, and
// crossCheck compares those counts with the weapons block.
struct Work {
    const MtfUnit *unit;
    UnitSheet *out;
    MtfError *error;
    bool clanUnit;  // Clan or Mixed: its items without a prefix are of its chassis's tech
    bool clanTech;  // Clan or Mixed: one line says what its Clan items become
    bool xl;
    // Whole weapons placed, by catalogue row and section: an item of several slots counts once, in
    // the section where its first line stands.
    int weaponsOnSlots[Weaps][NumSections];
    int weaponItems;
    // Indexed by the item's place in MtfItems. It lives here rather than in location because the
    // two parts of a split item stand in different locations.
    int splitLeft[NumMtfItems];  // slot lines a split item placed earlier still has to come
};

void reportLine(Work &w, const char *format, ...) __attribute__((format(printf, 2, 3)));
void reportLine(Work &w, const char *format, ...) {
    // A longer message is cut to 399 characters by vsnprintf; names from the unit file can be of
    // any length.
    char line[400];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    w.out->reports.push_back(line);
}

// Gives 1, the failure result of every step, so a step can end with `return fail(...)`. Unlike
// reportLine, which notes a loss and lets the conversion go on, this one is for what stops it.
int fail(Work &w, long line, const char *format, ...) __attribute__((format(printf, 3, 4)));
int fail(Work &w, long line, const char *format, ...) {
    w.error->line = line;
    va_list args;
    va_start(args, format);
    vsnprintf(w.error->why, sizeof w.error->why, format, args);
    va_end(args);
    return 1;
}

// A number of the header: "line N: expected ..." when it is none.
int number(Work &w, const MtfValue &v, const char *key, long max, int *value) {
    long n = 0;
    // Only the start of the value must be a number; text after it is ignored. A number above `max`
    // gets the same message as no number at all.
    if (!leadingNumber(v.text, max, &n)) return fail(w, v.line, "'%s' expected a number from 0 to %ld", key, max);
    *value = static_cast<int>(n);
    return 0;
}

// A text of the unit as DOS text for the name line: characters the code
// page lacks become '?', control characters a blank, runs of blanks one.
std::string dosName(Work &w, const MtfValue &v, const char *what) {
    size_t unheld = 0;
    std::string dos = dosFromUtf8(v.text.data(), v.text.size(), &unheld);
    if (unheld > 0)
        reportLine(w, "line %ld: %zu character%s of the %s that code page 437 lacks %s written as '?'", v.line, unheld,
                   unheld == 1 ? "" : "s", what, unheld == 1 ? "is" : "are");
    std::string clean;
    for (char ch : dos) {
        // Where plain char is signed, a code page byte from 128 on would be negative and pass the
        // test for control characters below, so it is compared as unsigned.
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 32 || c == 127) c = ' ';
        // Drops a blank at the start or after another blank. nameAndCode relies on this: it cuts
        // the model at single blanks and would otherwise meet empty words.
        if (c == ' ' && (clean.empty() || clean.back() == ' ')) continue;
        clean += static_cast<char>(c);
    }
    while (!clean.empty() && clean.back() == ' ') clean.pop_back();
    return clean;
}

// A model word that cannot be a code: quoted or in parentheses.
bool nicknameWord(const std::string &word) {
    for (char c : word)
        if (c == '"' || c == '\'' || c == '(' || c == ')') return true;
    return false;
}

// The first model word that is no nickname becomes the code, and the other words follow the
// chassis in the name. Chassis "Walker" with model "WK-1 (Red) B" gives the code "WK-1" and the
// name "Walker (Red) B".
void nameAndCode(Work &w) {
    SheetDescription &d = w.out->sheet;
    std::string name = dosName(w, w.unit->chassis, "chassis");
    std::string model = dosName(w, w.unit->model, "model");
    std::string code, rest;
    size_t at = 0;
    while (at < model.size()) {
        size_t end = model.find(' ', at);
        if (end == std::string::npos) end = model.size();
        std::string word = model.substr(at, end - at);
        at = end + 1;
        if (code.empty() && !nicknameWord(word)) {
            code = word;
        } else {
            rest += (rest.empty() ? "" : " ") + word;
        }
    }
    if (!rest.empty()) name += (name.empty() ? "" : " ") + rest;
    // Also reached when every model word is a nickname. Those words have joined `name` by now, so
    // they can supply the code when the chassis is empty.
    if (code.empty()) {
        // No model: the chassis's first word stands for the code.
        code = name.substr(0, name.find(' '));
        // The reader accepts 'chassis:' and 'model:' with nothing after them, so both can be empty
        // here; the code must still hold something, as it names the .mec file.
        if (code.empty()) code = "MTF";
        reportLine(w, "line %ld: the unit has no model; its code is '%s'", w.unit->model.line, code.c_str());
    }
    // The code becomes a file name, where a slash would be taken as a folder separator.
    for (char &c : code)
        if (c == '/') c = '-';
    std::string line;
    if (!sheetNameLine(code, name, &line)) {
        // The name gives way first, one character at a time, and then loses a blank left at its
        // end. Only when even an empty name does not fit is the code shortened, down to one
        // character at the least. The full length is kept for the report.
        size_t whole = name.size();
        while (!name.empty() && !sheetNameLine(code, name, &line)) name.pop_back();
        while (!name.empty() && name.back() == ' ') name.pop_back();
        while (!sheetNameLine(code, name, &line) && code.size() > 1) code.pop_back();
        reportLine(w, "line %ld: the name line holds %d characters; the name keeps %zu of its %zu and the code is '%s'",
                   w.unit->chassis.line, LineSize - 1, name.size(), whole, code.c_str());
    }
    d.code = code;
    d.name = name;
}

int techBase(Work &w) {
    const MtfUnit &u = *w.unit;
    SheetDescription &d = w.out->sheet;
    const std::string &tech = u.techBase.text;
    if (startsWith(tech, "Inner Sphere")) {
        long era = 0;
        // The era is optional in the unit file, so its line may be 0. A value with no leading
        // year, or one above 9999, is treated like a missing one.
        if (u.era.line == 0 || !leadingNumber(u.era.text, 9999, &era)) {
            d.techBase = 0;  // no year: no tech base
        } else {
            d.techBase = era < EraOf3050 ? 1 : era < EraOf3055 ? 2 : 3;
        }
        return 0;
    }
    if (startsWith(tech, "Clan") || startsWith(tech, "Mixed")) {
        w.clanTech = true;
        // Decides how item names without a prefix are looked up. "Mixed (IS Chassis)" sets
        // `clanTech` but not this flag, so its bare names are not taken as Clan ones.
        w.clanUnit = startsWith(tech, "Clan") || holds(tech, "Clan Chassis");
        d.techBase = 0;
        // The sheet keeps the unit's own origin and year.
        d.origin = dosName(w, u.techBase, "tech base").substr(0, LineSize - 1);
        // Empty when the unit gives no era. Origin and year are cut to the same length as a line
        // of the sheet.
        d.year = dosName(w, u.era, "era").substr(0, LineSize - 1);
        reportLine(w, "line %ld: a %s unit: the game's tech bases know only the Inner Sphere, so it gets tech base 0 and "
                   "its Clan items take the catalogue rows of the same items", u.techBase.line,
                   startsWith(tech, "Clan") ? "Clan" : "Mixed");
        return 0;
    }
    return fail(w, u.techBase.line, "'TechBase:' expected Inner Sphere, Clan or Mixed");
}

int body(Work &w) {
    const MtfUnit &u = *w.unit;
    SheetDescription &d = w.out->sheet;
    const std::string &config = u.config.text;
    if (startsWith(config, "Quad")) {
        // Must be known before internalStructure, which gives a quad's front legs the leg column,
        // and before messages name a section.
        d.quad = true;
    } else if (startsWith(config, "Tripod")) {
        // `quad` stays false, so the rest of a tripod is converted as a biped.
        reportLine(w, "line %ld: a tripod: its centre leg cannot reach the game (a sheet holds eight locations); its "
                   "section and armour are left out", u.config.line);
    } else if (!startsWith(config, "Biped")) {
        return fail(w, u.config.line, "'Config:' expected Biped, Quad or Tripod");
    }
    return 0;
}

int engine(Work &w) {
    const MtfUnit &u = *w.unit;
    long rating = 0;
    size_t end = 0;
    // The rating has to be there, but what the later tests need is `end`, where the engine's type
    // begins.
    if (!leadingNumber(u.engine.text, 100000, &rating, &end))
        return fail(w, u.engine.line, "'Engine:' expected a rating and a type");
    std::string type = u.engine.text.substr(end);
    // This test has to come before the one for "XL", which "XXL" also contains: "300 XXL Engine"
    // must end as a standard engine, not as an XL one.
    if (holds(type, "XXL") || holds(type, "Light") || holds(type, "Compact") || holds(type, "ICE") ||
        holds(type, "Fuel Cell") || holds(type, "Primitive")) {
        reportLine(w, "line %ld: the engine '%s' has no word on the sheet; the sheet gives a standard one",
                   u.engine.line, u.engine.text.c_str());
    } else if (holds(type, "XL")) {
        // location reads this as well: without it the engine slots in the side torsos are left
        // free.
        w.xl = true;
    }
    w.out->sheet.xlEngine = w.xl;
    return 0;
}

void structureAndArmourTypes(Work &w) {
    const MtfUnit &u = *w.unit;
    SheetDescription &d = w.out->sheet;
    const std::string &st = u.structure.text;
    // The two words are looked for separately, so "Endo Steel", "Endo-Steel" and forms with a
    // prefix such as "IS Endo-Steel" all match.
    if (holds(st, "Endo") && holds(st, "Steel")) {
        d.endoSteel = true;
    } else if (u.structure.line != 0 && !holds(st, "Standard")) {
        reportLine(w, "line %ld: the structure '%s' has no word on the sheet; the sheet gives a standard one",
                   u.structure.line, st.c_str());
    }
    const std::string &ar = u.armour.text;
    if (startsWith(ar, "Ferro-Fibrous") || startsWith(ar, "Ferro Fibrous")) {
        d.ferroFibre = true;
    } else if (startsWith(ar, "Patchwork")) {
        // Each location has its own kind; the sheet has one for all.
        bool allFerro = true;
        // One location of another kind is enough to make the whole unit standard. A missing entry
        // has an empty text and counts as another kind; armourValues refuses such a unit
        // afterwards.
        for (int a = 0; a < NumArmour; ++a)
            allFerro &= startsWith(u.armourValue[a].text, "Ferro-Fibrous") || startsWith(u.armourValue[a].text, "Ferro Fibrous");
        d.ferroFibre = allFerro;
        reportLine(w, "line %ld: patchwork armour: a sheet has one armour type for the whole unit; it gives %s",
                   u.armour.line, allFerro ? "Ferro Fibre" : "standard");
        // One line for each location whose kind changes, in the file's order.
        int order[NumArmour];
        for (int a = 0; a < NumArmour; ++a) order[a] = a;
        for (int i = 1; i < NumArmour; ++i)
            for (int j = i; j > 0 && u.armourValue[order[j - 1]].line > u.armourValue[order[j]].line; --j) {
                int t = order[j];
                order[j] = order[j - 1];
                order[j - 1] = t;
            }
        for (int i = 0; i < NumArmour && !allFerro; ++i) {
            const int a = order[i];
            const MtfValue &v = u.armourValue[a];
            // A Ferro-Fibrous location is reported too, since it also turns standard here. The
            // text is cut at its last colon to leave the kind alone: "Reactive(Inner Sphere):8" is
            // shown as "Reactive(Inner Sphere)".
            if (!startsWith(v.text, "Standard") && v.line != 0)
                reportLine(w, "line %ld: the %s armour '%s' becomes standard", v.line,
                           a < NumLocations ? (d.quad ? MtfSections[a].quad : MtfSections[a].biped)
                                            : MtfRearArmour[a - NumLocations],
                           v.text.substr(0, v.text.rfind(':')).c_str());
        }
    } else if (!startsWith(ar, "Standard")) {
        reportLine(w, "line %ld: the armour '%s' has no word on the sheet; the sheet gives standard", u.armour.line,
                   ar.c_str());
    }
}

int heatSinks(Work &w) {
    const MtfUnit &u = *w.unit;
    SheetDescription &d = w.out->sheet;
    long n = 0;
    size_t end = 0;
    if (!leadingNumber(u.heatSinks.text, 65535, &n, &end))
        return fail(w, u.heatSinks.line, "'Heat Sinks:' expected a number from 0 to 65535 and a kind");
    d.heatSinks = static_cast<int>(n);
    // The kind is all that follows the count, so "10 Double" gives 10 and " Double". A kind with
    // neither word leaves single heat sinks on the sheet.
    std::string kind = u.heatSinks.text.substr(end);
    if (holds(kind, "Double")) {
        d.doubleHeatSinks = true;
    } else if (!holds(kind, "Single")) {
        reportLine(w, "line %ld: heat sinks '%s' have no word on the sheet; the sheet gives single ones",
                   u.heatSinks.line, u.heatSinks.text.c_str());
    }
    return 0;
}

// The armour value of entry `a` ("9", or "Reactive(Inner Sphere):8" in a
// patchwork unit).
int armourValues(Work &w) {
    const MtfUnit &u = *w.unit;
    SheetDescription &d = w.out->sheet;
    for (int a = 0; a < NumMtfArmour; ++a) {
        const MtfValue &v = u.armourValue[a];
        const char *name = a == CentreLegArmour ? "CL"
                           : a < NumLocations   ? (u.quadNames ? MtfSections[a].quadArmour : MtfSections[a].armour)
                                                : MtfRearArmour[a - NumLocations];
        if (a == CentreLegArmour) {
            if (v.line != 0 && !startsWith(u.config.text, "Tripod"))
                reportLine(w, "line %ld: 'CL Armor:' is a tripod's; it cannot reach the game", v.line);
            // Skipped before its value is read: the sheet has no armour entry for a centre leg.
            continue;
        }
        // The reader does not ask for the armour keys, so a missing one is found here and reported
        // at the file's last line, where it was still expected.
        if (v.line == 0) return fail(w, u.lines, "the file ends without a '%s Armor:' line", name);
        // The last colon divides a patchwork kind from its points; a plain "9" has none and is
        // taken whole.
        size_t colon = v.text.rfind(':');
        std::string value = colon == std::string::npos ? v.text : v.text.substr(colon + 1);
        long n = 0;
        // The limit lies far above 255 so that a value such as 300 is reported and cut to 255
        // below, while one above a million ends the conversion.
        if (!leadingNumber(value, 1000000, &n)) return fail(w, v.line, "'%s Armor:' expected a number", name);
        if (n > 255) {
            reportLine(w, "line %ld: %ld points of %s armour: the game keeps at most 255", v.line, n, name);
            n = 255;
        }
        d.armour[a] = static_cast<int>(n);
    }
    return 0;
}

void internalStructure(Work &w) {
    SheetDescription &d = w.out->sheet;
    // Starting at the first row gives a unit under 20 tons the row of 20. Otherwise the last row
    // not above the weight stays: 72 tons take the row of 70, and 120 tons that of 100.
    const StructureRow *row = &StructureRows[0];
    for (const StructureRow &r : StructureRows)
        if (d.tons >= r.tons) row = &r;
    if (d.tons % 5 != 0 || d.tons < StructureRows[0].tons || d.tons > StructureRows[16].tons || row->tons != d.tons)
        reportLine(w, "line %ld: %d tons have no row of internal structure; the sheet takes that of %d tons",
                   w.unit->mass.line, d.tons, row->tons);
    d.structure[HD] = HeadStructure;
    d.structure[CT] = row->ct;
    d.structure[RT] = d.structure[LT] = row->side;
    // A quad's front legs stand in the arm sections. At 75 tons a biped's arm gets 12 points and a
    // quad's front leg 16.
    d.structure[RA] = d.structure[LA] = d.quad ? row->leg : row->arm;
    d.structure[RL] = d.structure[LL] = row->leg;
}

const char *sectionName(const Work &w, int s) {
    return w.unit->quadNames || w.out->sheet.quad ? MtfSections[s].quad : MtfSections[s].biped;
}

// Both ends are counted from 1 and included; callers add 1 to their index.
void slotRange(char *out, size_t size, int first, int last) {
    if (first == last)
        snprintf(out, size, "slot %d", first);
    else
        snprintf(out, size, "slots %d-%d", first, last);
}

// location calls this exactly once for each real slot, so the list needs room for the sum of all
// locations' slots. A `number` of 0 marks a further slot of the item begun above it.
void addCrit(SheetDescription &d, int loc, int number, const char *text) {
    SheetCrit &c = d.crit[d.crits++];
    c.loc = loc;
    c.number = number;
    c.text = text;
}

// The critical lines of one location: its real slots, the padding lines
// after them checked and dropped.
void location(Work &w, int loc) {
    const MtfUnit &u = *w.unit;
    SheetDescription &d = w.out->sheet;
    const std::vector<MtfSlotLine> &slots = u.slots[loc];
    const int real = Locations[loc].slots;
    const char *where = sectionName(w, loc);
    char range[32];
    for (size_t i = static_cast<size_t>(real); i < slots.size(); ++i) {
        MtfName m = lookUpMtfName(slots[i].name.data(), slots[i].name.size(), w.clanUnit);
        // Only an empty slot is dropped in silence; an unknown name has no item and is reported
        // like any other.
        if (m.item != nullptr && m.item->kind == ItemKind::NullSlot && m.item->row == NullEmpty) continue;
        reportLine(w, "%s slot %zu: %s stands past the %d slots of the location; it is left out", where, i + 1,
                   slots[i].name.c_str(), real);
    }
    // A file may list fewer lines than the location has slots; the loop at the end fills the rest.
    const int n = static_cast<int>(slots.size()) < real ? static_cast<int>(slots.size()) : real;
    for (int i = 0; i < n;) {
        const std::string &name = slots[i].name;
        MtfName m = lookUpMtfName(name.data(), name.size(), w.clanUnit);
        // A run of the same name: the lines of one item, or of several.
        int run = 1;
        while (i + run < n && slots[i + run].name == name) ++run;
        if (m.item == nullptr) {
            slotRange(range, sizeof range, i + 1, i + run);
            reportLine(w, "%s %s: %s is not in the game's catalogue; the slot%s left free", where, range, name.c_str(),
                       run == 1 ? " is" : "s are");
            // The slots are kept as empty ones rather than skipped, so the items after them keep
            // their slot numbers.
            for (int k = 0; k < run; ++k) addCrit(d, loc, i + k + 1, sheetItemText(ItemKind::NullSlot, NullEmpty, false));
            i += run;
            continue;
        }
        const MtfItem &item = *m.item;
        // A Clan or Mixed unit has had one line for all such items from techBase; only an Inner
        // Sphere unit gets one for each run.
        if (m.tech == MtfTech::Clan && !w.clanTech) {
            slotRange(range, sizeof range, i + 1, i + run);
            reportLine(w, "%s %s: %s is a Clan item on an Inner Sphere unit; it takes the catalogue row of the same item",
                       where, range, name.c_str());
        }
        if (m.suffixes & (SuffixArmored | SuffixTurret)) {
            slotRange(range, sizeof range, i + 1, i + run);
            reportLine(w, "%s %s: %s: the game has no %s items; it is placed as a plain one", where, range, name.c_str(),
                       m.suffixes & SuffixArmored ? "armored" : "turret-mounted");
        }
        if (!kindRow(item.kind)->continued) {
            // Fixed systems and structural slots: a line of its own for each
            // slot. An engine slot in a side torso is the XL Engine's.
            const bool sideEngine = item.kind == ItemKind::Fixed && item.row == ActEngine && (loc == RT || loc == LT);
            if (sideEngine && !w.xl) {
                slotRange(range, sizeof range, i + 1, i + run);
                reportLine(w, "%s %s: the engine slots of a side torso are the game's only for an XL engine; "
                           "left free", where, range);
            }
            // This loop moves `i` itself, which is why the `continue` after it does not add `run`.
            for (int k = 0; k < run; ++k, ++i) {
                if (sideEngine && !w.xl)
                    addCrit(d, loc, i + 1, sheetItemText(ItemKind::NullSlot, NullEmpty, false));
                else
                    addCrit(d, loc, i + 1, sheetItemText(item.kind, sideEngine ? ActXLEngine : item.row, false));
            }
            continue;
        }
        // Items: every `slots` lines of the run are one, numbered on its first.
        const bool rear = item.kind == ItemKind::Weapon && (m.suffixes & SuffixRear) != 0;
        const char *text = sheetItemText(item.kind, item.row, rear);
        const int size = m.slots;
        // With a size of 3, a run of 7 lines gives items on its first and fourth line and a short
        // one of a single line on its seventh. `size` must be at least 1, or the loop would not
        // advance.
        for (int k = 0; k < run; k += size) {
            int lines = run - k < size ? run - k : size;
            // The rest of a split item placed in an earlier location: further
            // slots, which register nothing.
            int &left = w.splitLeft[&item - MtfItems];
            // Example: an item of 10 slots with 6 lines in RT and 4 in RA. RT comes first, finds
            // `left` at 0, places the item and sets `left` to 4. RA then has 4 lines, which `left`
            // covers, so they are added without a number and `left` returns to 0. More lines than
            // `left` covers would start a new item.
            if ((m.suffixes & SuffixSplit) != 0 && lines < size && left >= lines) {
                for (int c = 0; c < lines; ++c) addCrit(d, loc, 0, text);
                left -= lines;
                continue;
            }
            if ((m.suffixes & SuffixSplit) != 0 && lines < size) {
                left = size - lines;
                slotRange(range, sizeof range, i + k + 1, i + k + lines);
                reportLine(w, "%s %s: %s is split over two locations; the game places it whole here", where, range,
                           name.c_str());
            }
            if (lines < size && (m.suffixes & SuffixSplit) == 0) {
                slotRange(range, sizeof range, i + k + 1, i + k + lines);
                reportLine(w, "%s %s: %s fills %d of the %d slots it takes; it is placed as a whole one", where, range,
                           name.c_str(), lines, size);
            }
            // Only the first line carries a slot number; the following ones have 0, so the item is
            // registered once.
            addCrit(d, loc, i + k + 1, text);
            for (int c = 1; c < lines; ++c) addCrit(d, loc, 0, text);
            if (item.kind == ItemKind::Weapon) {
                ++w.weaponsOnSlots[item.row][loc];
                ++w.weaponItems;
            }
        }
        i += run;
    }
    // With these every location gives exactly as many lines as it has real slots, however few the
    // file lists.
    for (int i = n; i < real; ++i) addCrit(d, loc, i + 1, sheetItemText(ItemKind::NullSlot, NullEmpty, false));
}

// The weapons block against the weapons that the slot lines place.
void crossCheck(Work &w) {
    const MtfUnit &u = *w.unit;
    static int listed[Weaps][NumSections];
    // The table is static and would otherwise still hold the counts of the unit before.
    memset(listed, 0, sizeof listed);
    for (const MtfWeaponLine &l : u.weaponLines) {
        MtfName m = lookUpMtfName(l.name.data(), l.name.size(), w.clanUnit);
        // Passes over names that are no weapon of the catalogue and lines whose location is
        // "None", which the reader stores as -1.
        if (m.item == nullptr || m.item->kind != ItemKind::Weapon || l.section < 0) continue;
        int &n = listed[m.item->row][l.section];
        // The reader takes at most six digits as a count, so the sum before the cut is below
        // 2000000 and fits an int however many lines there are.
        n = n + l.count > 1000000 ? 1000000 : n + l.count;
    }
    long count = 0;
    if (u.weapons.line != 0 && leadingNumber(u.weapons.text, 1000000, &count) &&
        count != static_cast<long>(u.weaponLines.size()))
        reportLine(w, "line %ld: the weapons block counts %ld lines and holds %zu", u.weapons.line, count,
                   u.weaponLines.size());
    // A tripod's centre leg is reported with the body.
    for (int s = 0; s < NumLocations; ++s)
        for (int row = 0; row < Weaps; ++row) {
            int onSlots = w.weaponsOnSlots[row][s];
            // Compared by weapon and section only; whether a weapon faces the rear plays no part.
            if (listed[row][s] == onSlots) continue;
            reportLine(w, "the weapons block lists %d %s in %s, and the slot lines place %d", listed[row][s],
                       ShortWeap[row], sectionName(w, s), onSlots);
        }
    // Only reported here: the slot lines of the surplus weapons stay on the sheet.
    if (w.weaponItems > MaxWeapons)
        reportLine(w, "%d weapons: the game's weapon list holds %d; the rest are not listed", w.weaponItems, MaxWeapons);
}

}  // namespace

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
    static Work w;
    // `w` outlives the call, so weapon counts and open split items of the last unit must be
    // cleared here. Being shared, it also allows only one conversion at a time.
    w = Work{};
    w.unit = &unit;
    w.out = out;
    w.error = error;
    *out = UnitSheet{};
    *error = MtfError{};
    SheetDescription &d = out->sheet;
    d.title = "Design sheet made by mtf2mep from an MTF unit";
    nameAndCode(w);
    // The order of the steps matters: tech base, body, weight and engine have to be settled before
    // the armour names, the internal structure and the locations that read them.
    if (techBase(w) != 0 || body(w) != 0) return 1;
    if (number(w, unit.mass, "Mass:", 65535, &d.tons) != 0 || engine(w) != 0 || heatSinks(w) != 0 ||
        number(w, unit.walk, "Walk MP:", 65535, &d.walk) != 0 || number(w, unit.jump, "Jump MP:", 65535, &d.jump) != 0)
        return 1;
    structureAndArmourTypes(w);
    if (armourValues(w) != 0) return 1;
    internalStructure(w);
    // The sheet's location order is the record's: HD, CT, RT, LT, RA, LA, RL, LL.
    for (int loc = 0; loc < NumLocations; ++loc) location(w, loc);
    if (unit.sectionLine[CentreLeg] != 0 && !startsWith(unit.config.text, "Tripod"))
        reportLine(w, "line %ld: 'Center Leg:' is a tripod's; it cannot reach the game", unit.sectionLine[CentreLeg]);
    crossCheck(w);
    char why[200];
    // Asked last, when the whole sheet is filled in. No single line is to blame, so the error
    // points at the chassis line.
    if (sheetUnprintable(d, why, sizeof why)) return fail(w, unit.chassis.line, "no sheet carries the unit: %s", why);
    return 0;
}

// On failure `sheet` and `reports` are both empty and only `error` says what happened; reports
// gathered before the failure are not handed over.
int mtfSheet(const char *bytes, size_t len, std::string *sheet, std::vector<std::string> *reports, MtfError *error) {
    static MtfUnit unit;
    static UnitSheet out;
    sheet->clear();
    reports->clear();
    // The order of the two calls counts: unitSheet runs only on a unit the reader accepted, and so
    // can rely on the required keys and sections being there.
    if (readMtfUnit(bytes, len, &unit, error) != 0 || unitSheet(unit, &out, error) != 0) return 1;
    printSheet(out.sheet, sheet);
    reports->swap(out.reports);
    return 0;
}
