// A unit's header values put on a design sheet: the name line, the tech
// base, the body, the construction values and kinds, the armour and the
// internal structure by tons.
#include <cstdio>
#include <cstring>

#include "base/text.h"
#include "mtf/sheet_work.h"

namespace mtfsheet {

namespace {

// Internal structure by tons: centre torso, side torso, arm, leg (the head
// always 3; a quad's four legs all take the leg column).
struct StructureRow {
    int16_t tons;
    int8_t ct, side, arm, leg;
};
constexpr StructureRow StructureRows[] = {
    // tons  CT side arm leg
    {20,   6,  5,  3,  4},  {25,   8,  6,  4,  6},  {30,  10,  7,  5,  7},  {35,  11,  8,  6,  8},
    {40,  12, 10,  6, 10},  {45,  14, 11,  7, 11},  {50,  16, 12,  8, 12},  {55,  18, 13,  9, 13},
    {60,  20, 14, 10, 14},  {65,  21, 15, 10, 15},  {70,  22, 15, 11, 15},  {75,  23, 16, 12, 16},
    {80,  25, 17, 13, 17},  {85,  27, 18, 14, 18},  {90,  29, 19, 15, 19},  {95,  30, 20, 16, 20},
    {100, 31, 21, 17, 21},
};
constexpr int HeadStructure = 3;

const StructureRow *structureRow(int tons) {
    for (const StructureRow &r : StructureRows)
        if (r.tons == tons) return &r;
    return nullptr;
}

// The eras that give tech base codes 1, 2 and 3: before 3050, to 3054, from 3055.
constexpr int EraOf3050 = 3050, EraOf3055 = 3055;

// The most a walk, jump or heat sink count can be: the mech file keeps a byte.
constexpr long MaxByteValue = 255;

constexpr size_t NameLineLen = LineSize - 1;

// A text of the unit as DOS text for the name line: characters the code
// page lacks become '?', control characters a blank, runs of blanks one.
// Both are said, with the line of the text.
std::string dosName(Work &w, const MtfValue &v, const char *what) {
    size_t unheld = 0, controls = 0;
    std::string dos = dosFromUtf8(v.text.data(), v.text.size(), &unheld);
    if (unheld > 0)
        reportLine(w, MtfLoss::Text, "line %ld: %zu character%s of the %s that code page 437 lacks %s written as '?'",
                   v.line, unheld, unheld == 1 ? "" : "s", what, unheld == 1 ? "is" : "are");
    std::string clean;
    clean.reserve(dos.size());
    for (char ch : dos) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 32 || c == 127) c = ' ', ++controls;
        if (c == ' ' && (clean.empty() || clean.back() == ' ')) continue;
        clean += static_cast<char>(c);
    }
    while (!clean.empty() && clean.back() == ' ') clean.pop_back();
    if (controls > 0)
        reportLine(w, MtfLoss::Text, "line %ld: %zu control character%s (a tab or another) in the %s %s read as a blank",
                   v.line, controls, controls == 1 ? "" : "s", what, controls == 1 ? "is" : "are");
    return clean;
}

// A model's first word is a code when it holds a digit or a hyphen and has
// three characters or more ("ANH-2A", "LM1A"); a variant's word ("Prime",
// "A", "(Standard)") is not.
bool codeWord(const std::string &word) {
    if (word.size() < 3) return false;
    for (char c : word)
        if ((c >= '0' && c <= '9') || c == '-') return true;
    return false;
}

// The chassis as the first part of a code: without its parenthesised part
// and blanks, at most what a name line holds.
std::string chassisPart(const std::string &chassis) {
    std::string part;
    int depth = 0;
    for (size_t i = 0; i < chassis.size() && part.size() < NameLineLen; ++i) {
        char c = chassis[i];
        if (c == '(') ++depth;
        else if (c == ')' && depth > 0) --depth;
        else if (depth == 0 && c != ' ') part += c;
    }
    return part;
}

// The word without parentheses and quotes.
std::string bareWord(const std::string &word) {
    std::string bare;
    for (char c : word)
        if (c != '(' && c != ')' && c != '"' && c != '\'') bare += c;
    return bare;
}

}  // namespace

void nameAndCode(Work &w) {
    SheetDescription &d = w.out->sheet;
    std::string name = dosName(w, w.unit->chassis, "chassis");
    const std::string model = dosName(w, w.unit->model, "model");
    // The chassis part, for a code made of it, before the model's words join the name.
    std::string chassis = chassisPart(name);
    std::string first = model.substr(0, model.find(' '));
    std::string code, variant, rest;
    if (codeWord(first)) {
        code = first;
        rest = first.size() < model.size() ? model.substr(first.size() + 1) : "";
    } else {
        variant = bareWord(first);
        rest = model;
    }
    // No line holds more of a code, so fitting it takes a few tries whatever its length.
    if (code.size() > NameLineLen) code.resize(NameLineLen);
    if (variant.size() > NameLineLen) variant.resize(NameLineLen);
    if (!rest.empty()) name += (name.empty() ? "" : " ") + rest;
    if (code.empty()) {
        if (chassis.empty()) chassis = variant.empty() ? "MTF" : "";
        code = variant.empty() ? chassis : chassis.empty() ? variant : chassis + "-" + variant;
        if (model.empty()) reportLine(w, MtfLoss::Text, "line %ld: the unit has no model; its code is '%s'",
                                      w.unit->model.line, code.c_str());
    }
    for (char &c : code)
        if (c == '/') c = '-';
    // What the line cannot hold is cut first, so that fitting the rest takes a
    // few tries whatever the name's length.
    const size_t whole = name.size();
    std::string line;
    if (name.size() > NameLineLen) name.resize(NameLineLen);
    if (name.size() != whole || !sheetNameLine(code, name, &line)) {
        while (!name.empty() && !sheetNameLine(code, name, &line)) name.pop_back();
        while (!name.empty() && name.back() == ' ') name.pop_back();
        // A code too long for the line keeps the variant's word: its chassis part is cut.
        const size_t keep = variant.empty() || code.size() <= variant.size() + 1 ? 0 : variant.size() + 1;
        while (!sheetNameLine(code, name, &line) && code.size() > keep + 1) code.erase(code.size() - keep - 1, 1);
        while (!sheetNameLine(code, name, &line) && code.size() > 1) code.pop_back();
        reportLine(w, MtfLoss::Text,
                   "line %ld: the name line holds %zu characters; the name keeps %zu of its %zu and the code is '%s'",
                   w.unit->chassis.line, NameLineLen, name.size(), whole, code.c_str());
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
        if (u.era.line == 0 || !leadingNumber(u.era.text, 9999, &era)) {
            d.techBase = 0;  // no year: no tech base
            if (u.era.line == 0)
                reportLine(w, MtfLoss::Kind, "line %ld: an Inner Sphere unit without 'Era:': no year gives its tech base, "
                           "so it gets tech base 0", u.techBase.line);
            else
                reportLine(w, MtfLoss::Kind, "line %ld: the era '%s' is no year: no year gives the unit's tech base, so it "
                           "gets tech base 0", u.era.line, u.era.text.c_str());
        } else {
            d.techBase = era < EraOf3050 ? 1 : era < EraOf3055 ? 2 : 3;
        }
        return 0;
    }
    if (startsWith(tech, "Clan") || startsWith(tech, "Mixed")) {
        w.clanTech = true;
        w.clanUnit = startsWith(tech, "Clan") || holds(tech, "Clan Chassis");
        d.techBase = 0;
        // The sheet keeps the unit's own origin and year.
        d.origin = dosName(w, u.techBase, "tech base").substr(0, LineSize - 1);
        d.year = dosName(w, u.era, "era").substr(0, LineSize - 1);
        // The Clan items the slot lines hold are named in this line once they are known.
        w.techLine = w.out->reports.size();
        reportLine(w, MtfLoss::Kind,
                   "line %ld: a %s unit: the game's tech bases know only the Inner Sphere, so it gets tech base 0",
                   u.techBase.line, startsWith(tech, "Clan") ? "Clan" : "Mixed");
        return 0;
    }
    return fail(w, u.techBase.line, "'TechBase:' expected Inner Sphere, Clan or Mixed");
}

int body(Work &w) {
    const MtfUnit &u = *w.unit;
    SheetDescription &d = w.out->sheet;
    const std::string &config = u.config.text;
    if (startsWith(config, "Quad")) {
        d.quad = true;
    } else if (startsWith(config, "Tripod")) {
        reportLine(w, MtfLoss::Item, "line %ld: a tripod: its centre leg cannot reach the game (a sheet holds eight "
                   "locations); its section and armour are left out", u.config.line);
    } else if (!startsWith(config, "Biped")) {
        return fail(w, u.config.line, "'Config:' expected Biped, Quad or Tripod");
    }
    return 0;
}

namespace {

// A number of the header that the mech file keeps in a byte: refused with
// its line when it is none or more than a byte holds.
int byteNumber(Work &w, const MtfValue &v, const char *key, int *value, size_t *end = nullptr) {
    long n = 0;
    if (!leadingNumber(v.text, 1000000000L, &n, end))
        return fail(w, v.line, "'%s' expected a number from 0 to %ld", key, MaxByteValue);
    if (n > MaxByteValue)
        return fail(w, v.line, "'%s' %ld is more than the game holds (a number from 0 to %ld)", key, n, MaxByteValue);
    *value = static_cast<int>(n);
    return 0;
}

int tons(Work &w) {
    const MtfValue &v = w.unit->mass;
    long n = 0;
    if (!leadingNumber(v.text, 1000000000L, &n)) return fail(w, v.line, "'Mass:' expected a number of tons");
    if (structureRow(static_cast<int>(n > 1000 ? 0 : n)) == nullptr)
        return fail(w, v.line, "'Mass:' %ld tons have no row of internal structure (20 to 100 tons in fives)", n);
    w.out->sheet.tons = static_cast<int>(n);
    return 0;
}

int engine(Work &w) {
    const MtfUnit &u = *w.unit;
    long rating = 0;
    size_t end = 0;
    if (!leadingNumber(u.engine.text, 100000, &rating, &end))
        return fail(w, u.engine.line, "'Engine:' expected a rating and a type");
    std::string type = u.engine.text.substr(end);
    if (holds(type, "XXL") || holds(type, "Light") || holds(type, "Compact") || holds(type, "ICE") ||
        holds(type, "Fuel Cell") || holds(type, "Primitive")) {
        reportLine(w, MtfLoss::Kind, "line %ld: the engine '%s' has no word on the sheet; the sheet gives a standard one",
                   u.engine.line, u.engine.text.c_str());
    } else if (holds(type, "XL")) {
        w.xl = true;
    }
    w.out->sheet.xlEngine = w.xl;
    return 0;
}

// The gyro and the cockpit: the sheet knows the standard ones only.
void gyroAndCockpit(Work &w) {
    const MtfUnit &u = *w.unit;
    struct Kind {
        const MtfValue *value;
        const char *what;
    } kinds[] = {{&u.gyro, "gyro"}, {&u.cockpit, "cockpit"}};
    // Said in the file's order.
    if (u.cockpit.line < u.gyro.line) {
        Kind first = kinds[0];
        kinds[0] = kinds[1];
        kinds[1] = first;
    }
    for (const Kind &k : kinds) {
        const MtfValue &v = *k.value;
        if (v.line == 0 || v.text.empty() || startsWith(v.text, "Standard")) continue;
        reportLine(w, MtfLoss::Kind, "line %ld: the %s '%s' has no word on the sheet; the game knows a standard one only",
                   v.line, k.what, v.text.c_str());
    }
}

int heatSinks(Work &w) {
    const MtfUnit &u = *w.unit;
    SheetDescription &d = w.out->sheet;
    size_t end = 0;
    if (byteNumber(w, u.heatSinks, "Heat Sinks:", &d.heatSinks, &end) != 0) return 1;
    std::string kind = u.heatSinks.text.substr(end);
    if (holds(kind, "Double")) {
        d.doubleHeatSinks = true;
    } else if (!holds(kind, "Single")) {
        reportLine(w, MtfLoss::Kind, "line %ld: heat sinks '%s' have no word on the sheet; the sheet gives single ones",
                   u.heatSinks.line, u.heatSinks.text.c_str());
    }
    return 0;
}

}  // namespace

int construction(Work &w) {
    const MtfUnit &u = *w.unit;
    SheetDescription &d = w.out->sheet;
    if (tons(w) != 0 || engine(w) != 0) return 1;
    gyroAndCockpit(w);
    return heatSinks(w) != 0 || byteNumber(w, u.walk, "Walk MP:", &d.walk) != 0 ||
                   byteNumber(w, u.jump, "Jump MP:", &d.jump) != 0
               ? 1
               : 0;
}

void structureAndArmourTypes(Work &w) {
    const MtfUnit &u = *w.unit;
    SheetDescription &d = w.out->sheet;
    const std::string &st = u.structure.text;
    if (holds(st, "Endo") && holds(st, "Steel")) {
        d.endoSteel = true;
    } else if (u.structure.line != 0 && !holds(st, "Standard")) {
        reportLine(w, MtfLoss::Kind, "line %ld: the structure '%s' has no word on the sheet; the sheet gives a standard one",
                   u.structure.line, st.c_str());
    }
    const std::string &ar = u.armour.text;
    auto ferro = [](const std::string &t) { return startsWith(t, "Ferro-Fibrous") || startsWith(t, "Ferro Fibrous"); };
    if (ferro(ar)) {
        d.ferroFibre = true;
    } else if (startsWith(ar, "Patchwork")) {
        // Each location has its own kind; the sheet has one for all.
        bool allFerro = true;
        for (int a = 0; a < NumArmour; ++a) allFerro &= ferro(u.armourValue[a].text);
        d.ferroFibre = allFerro;
        reportLine(w, MtfLoss::Kind, "line %ld: patchwork armour: a sheet has one armour type for the whole unit; it gives %s",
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
            if (!startsWith(v.text, "Standard") && v.line != 0)
                reportLine(w, MtfLoss::Kind, "line %ld: the %s armour '%s' becomes standard", v.line,
                           a < NumLocations ? (d.quad ? MtfSections[a].quad : MtfSections[a].biped)
                                            : MtfRearArmour[a - NumLocations],
                           v.text.substr(0, v.text.rfind(':')).c_str());
        }
    } else if (!startsWith(ar, "Standard")) {
        reportLine(w, MtfLoss::Kind, "line %ld: the armour '%s' has no word on the sheet; the sheet gives standard",
                   u.armour.line, ar.c_str());
    }
}

// The armour value of each entry ("9", or "Reactive(Inner Sphere):8" in a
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
                reportLine(w, MtfLoss::Item, "line %ld: 'CL Armor:' is a tripod's; it cannot reach the game", v.line);
            continue;
        }
        if (v.line == 0) return fail(w, u.lines, "the file ends without a '%s Armor:' line", name);
        size_t colon = v.text.rfind(':');
        std::string value = colon == std::string::npos ? v.text : v.text.substr(colon + 1);
        long n = 0;
        if (!leadingNumber(value, 1000000, &n)) return fail(w, v.line, "'%s Armor:' expected a number", name);
        if (n > MaxByteValue) {
            reportLine(w, MtfLoss::Kind, "line %ld: %ld points of %s armour: the game keeps at most %ld", v.line, n, name,
                       MaxByteValue);
            n = MaxByteValue;
        }
        d.armour[a] = static_cast<int>(n);
    }
    return 0;
}

void internalStructure(Work &w) {
    SheetDescription &d = w.out->sheet;
    const StructureRow *row = structureRow(d.tons);  // tons() let only a row's tons pass
    d.structure[HD] = HeadStructure;
    d.structure[CT] = row->ct;
    d.structure[RT] = d.structure[LT] = row->side;
    d.structure[RA] = d.structure[LA] = d.quad ? row->leg : row->arm;
    d.structure[RL] = d.structure[LL] = row->leg;
}

}  // namespace mtfsheet
