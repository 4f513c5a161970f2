// The design sheet of a mech file. Each field is given back through the rule
// the converter applies to it: the decoders are run on every line written for
// the header, and the text of every critical line is one that the classifier
// itself was seen to take for that catalogue row. What no line can give is
// reported with its offset in the file.
#include "mec2mep/sheet.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "catalogue/catalogue.h"
#include "catalogue/kinds.h"
#include "catalogue/locations.h"
#include "driver/run.h"
#include "output/alloc.h"
#include "output/format.h"
#include "output/writer.h"
#include "record/mech.h"
#include "sheet/classifier.h"
#include "sheet/decoders.h"

namespace {

constexpr int NameLineLen = LineSize - 1;  // longest header line the run keeps

// Index of a record field in the type section.
constexpr int typeCode(int16_t rMech::*field) {
    for (size_t i = 0; i < TypeCodes; ++i)
        if (TypeFields[i].field == field) return static_cast<int>(i);
    return -1;
}
constexpr int TypeEngine = typeCode(&rMech::EngineType), TypeStructure = typeCode(&rMech::StructType),
              TypeArmour = typeCode(&rMech::ArmourType), TypeHeatSink = typeCode(&rMech::HeatSinkType),
              TypeHatchet = typeCode(&rMech::HatchetType), TypeCase = typeCode(&rMech::CaseType);
static_assert(typeCode(&rMech::CaseLoc) == CaseLocationsCode);

// The type codes a sheet can make 1: the header's type lines and the
// hatchet and CASE flags that allocation sets. Every other code stays 0.
constexpr bool binaryType(int i) {
    return i == TypeEngine || i == TypeStructure || i == TypeArmour || i == TypeHeatSink || i == TypeHatchet ||
           i == TypeCase;
}

// Position of each crit class in a location's slot list, which allocation
// fills kind by kind; -1 for a class that is never written.
constexpr int ClassRank[7] = {4, 1, 2, 3, 0, -1, 5};

const char *className(int cls) { return classRow(cls)->name; }
int rowsOf(int cls) { return classRow(cls) != nullptr ? classRow(cls)->rows : 0; }
int classOf(ItemKind kind) { return kind == ItemKind::None ? -1 : kindRow(kind)->cls; }

// The texts that give each catalogue row on a critical line.
struct ItemLine {
    const char *text;  // a numbered line with it registers the row; nullptr when none does
    const char *more;  // shown on the item's further slots with item number 0, registering nothing
    Classified got;    // what the line with the first candidate text became
};
struct ItemLines {
    ItemLine row[7][Weaps][2];  // [class][row][rear]
};

Classified classifyLine(int number, const char *text) {
    char line[64];
    snprintf(line, sizeof line, "%2d HD  %s", number, text);
    Registry = ItemRegistry{};
    Classified c{};
    readCrit(line, &c);
    return c;
}

// Tries the candidate texts of each row on the classifier itself, once, with
// the console silent meanwhile: the rear search prints its trace.
const ItemLines &itemLines() {
    static ItemLines table;
    static bool made = false;
    if (made) return table;
    const ConsoleMode mode = consoleMode();
    consoleOpen(ConsoleMode::Silent);
    for (int cls = 0; cls < 7; ++cls) {
        for (int row = 0; row < rowsOf(cls); ++row) {
            for (int rear = 0; rear < (cls == ClassWeapon ? 2 : 1); ++rear) {
                const char *candidate[2] = {nullptr, nullptr};
                switch (cls) {
                    case ClassWeapon:
                        candidate[0] = rear ? RearWeap[row] : ShortWeap[row];
                        candidate[1] = rear ? RearText[row] : Weap[row];
                        break;
                    case ClassAmmo: candidate[0] = ShortAmmo[row], candidate[1] = Ammo[row]; break;
                    case ClassEquipment: candidate[0] = ShortEquipment[row], candidate[1] = Equipment[row]; break;
                    case ClassActuator: candidate[0] = Actuator[row]; break;
                    case ClassNull: candidate[0] = Null[row]; break;
                    case ClassContinue: candidate[0] = Continue[row]; break;
                }
                ItemLine &item = table.row[cls][row][rear];
                item = ItemLine{nullptr, nullptr, classifyLine(1, candidate[0])};
                for (const char *text : candidate) {
                    if (text == nullptr) continue;
                    Classified c = classifyLine(1, text);
                    if (classOf(c.kind) == cls && c.row == row && c.rear == (rear == 1) && c.registered) {
                        item.text = text;
                        if (classifyLine(0, text).kind == ItemKind::None) item.more = text;
                        break;
                    }
                }
            }
        }
    }
    resetConversion();
    consoleOpen(mode);
    made = true;
    return table;
}

// One critical line of the sheet.
struct Line {
    int loc;           // location index, or -1 for the code "--"
    int number;        // item number; 0 leaves the number field blank
    const char *text;  // item text; "" for a free slot
    int weapon;        // the weapon line this line shows (its own or a further slot), else -1
};

constexpr int MaxBlockLines = 160;
constexpr int Tail = NumLocations;  // the block of lines with no location
struct Block {
    int n;
    Line line[MaxBlockLines];
};

// A weapon line: one entry of the registry's weapon list, in sheet order.
struct WeaponLine {
    int row, loc;  // loc -1: no location code
    bool rear;
    int slot;      // index in its location's slot list, or -1 when it takes none
    int block, at; // where its line stands among the blocks' lines
};

constexpr int MaxWeaponLines = MaxWeapons + NumLocations * MaxSlots;

struct Work {
    const MechFileView *v;
    SheetResult *result;
    FileLayout layout;                   // where the file's parts stand
    size_t slotAt[NumLocations];         // offset of each location's count byte
    bool keep[NumLocations][MaxSlots];   // slots the sheet gives (all of them when exact)
    int16_t tons;                        // the record's tons: the file's byte, or more for the XL size
    int heatSinkType;
    int weaponOfSlot[NumLocations][MaxSlots];
    int nWeapons;
    WeaponLine weapon[MaxWeaponLines];
    int caseExtra[NumLocations + 1];     // CASE lines that take no slot, by location (Tail: "--")
    bool hatchetExtra;
    Block block[NumLocations + 1];
};

void problem(Work &w, size_t offset, const char *format, ...) __attribute__((format(PRINTF_FORMAT, 3, 4)));
void problem(Work &w, size_t offset, const char *format, ...) {
    SheetResult &r = *w.result;
    if (r.problems == MaxProblems) return;
    SheetProblem &p = r.problem[r.problems++];
    p.offset = offset;
    va_list args;
    va_start(args, format);
    vsnprintf(p.why, sizeof p.why, format, args);
    va_end(args);
}

size_t slotOffset(const Work &w, int loc, int j) { return w.slotAt[loc] + 1 + SlotEntry * static_cast<size_t>(j); }

void addLine(std::string &sheet, const char *text) {
    sheet += text;
    sheet += "\r\n";
}

// The name line, or false when no line of 39 characters gives both texts.
// The code stands from position 5 to the first blank; the name follows the
// first blank that getName finds, so with a code of three characters or
// fewer the leading characters must hold none, and a name that repeats the
// code may start inside the leading characters (a shorter line).
bool nameLine(const std::string &code, const std::string &name, std::string *line) {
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

// A byte that the sheet reader cannot carry in a line, or nullptr.
const char *unreadable(unsigned char c) {
    switch (c) {
        case 10: return "a line feed ends the sheet line";
        case 13: return "the sheet reader drops every carriage return";
        case 26: return "Ctrl-Z ends the sheet";
        default: return nullptr;
    }
}

std::string nameAndCode(Work &w) {
    const MechFileView &v = *w.v;
    std::string code(v.code, v.codeLen), name(v.name, v.nameLen);
    size_t codeAt = w.layout.code;
    // What no line can carry goes first, so that the nearest line holds the rest.
    std::string cleanName, cleanCode;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (const char *why = unreadable(c)) {
            problem(w, w.layout.name + i, "name byte %d cannot be expressed on a sheet (%s)", c, why);
        } else if (c == ' ' && i + 1 < name.size() && name[i + 1] == ' ') {
            problem(w, w.layout.name + i, "two blanks in a row in the name cannot be expressed on a sheet (they end the name)");
        } else {
            cleanName += static_cast<char>(c);
        }
    }
    for (size_t i = 0; i < code.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(code[i]);
        if (const char *why = unreadable(c))
            problem(w, codeAt + i, "code byte %d cannot be expressed on a sheet (%s)", c, why);
        else if (c == ' ')
            problem(w, codeAt + i, "a blank in the code cannot be expressed on a sheet (a blank ends the code)");
        else if (c == '/')
            problem(w, codeAt + i, "'/' in the code cannot be expressed on a sheet (mep2mec refuses a code holding '/')");
        else
            cleanCode += static_cast<char>(c);
    }
    std::string line;
    if (nameLine(cleanCode, cleanName, &line)) return line;
    problem(w, w.layout.name, "a name of %zu and a code of %zu characters cannot be expressed on a sheet (the name line holds %d)",
            cleanName.size(), cleanCode.size(), NameLineLen);
    // The nearest line: the name cut first, then the code.
    while (!nameLine(cleanCode, cleanName, &line)) {
        if (!cleanName.empty())
            cleanName.pop_back();
        else
            cleanCode.pop_back();
    }
    return line;
}

void typeCodes(Work &w, bool xlSlot, bool caseSlot) {
    const MechFileView &v = *w.v;
    for (int i = 0; i < static_cast<int>(TypeCodes); ++i) {
        int t = v.types[i];
        size_t at = w.layout.types + i;
        bool binary = binaryType(i);
        if (i == CaseLocationsCode) continue;
        if (!binary && t != 0)
            problem(w, at, "%s type %d cannot be expressed on a sheet (a sheet always gives 0)", TypeFields[i].name, t);
        else if (t > 1)
            problem(w, at, "%s type %d cannot be expressed on a sheet (a sheet gives 0 or 1)", TypeFields[i].name, t);
        else if (i == TypeHatchet && t == 0 && xlSlot)
            problem(w, at, "hatchet type 0 cannot be expressed on a sheet (an XL Engine slot gives 1)");
        else if (i == TypeCase && t == 0 && caseSlot)
            problem(w, at, "CASE type 0 cannot be expressed on a sheet (a CASE slot gives 1)");
    }
}

// Checks every slot against what a sheet line gives, and keeps those that
// one does; finds the tons that give the XL Engine slots their size.
void checkSlots(Work &w) {
    const MechFileView &v = *w.v;
    const ItemLines &items = itemLines();
    w.heatSinkType = v.types[TypeHeatSink] != 0 ? 1 : 0;
    w.tons = v.tons;
    int xlSize = -1;
    bool noTons[NumLocations][MaxSlots] = {};  // XL Engine slots already reported
    for (int loc = 0; loc < NumLocations; ++loc)
        for (int j = 0; j < v.slots[loc]; ++j)
            if (v.slot[loc][j].Class == ClassActuator && v.slot[loc][j].Type == ActXLEngine && xlSize < 0) {
                xlSize = v.slot[loc][j].Size;
                // Tons whose low byte is the file's, nearest to it first.
                bool found = false;
                for (int k = 0; k <= 128 && !found; ++k)
                    for (int sign : {1, -1}) {
                        int tons = v.tons + sign * 256 * k;
                        if (tons < -32768 || tons > 32767) continue;
                        if ((xlEngineSlots(static_cast<int16_t>(tons)) & 0xFF) == xlSize) {
                            w.tons = static_cast<int16_t>(tons);
                            found = true;
                            break;
                        }
                    }
                if (!found) {
                    problem(w, slotOffset(w, loc, j) + 2,
                            "size %d of the 'XL Engine' slot in %s cannot be expressed on a sheet (no tons whose low "
                            "byte is %d give it)", xlSize, locationCode(loc), v.tons);
                    noTons[loc][j] = true;
                    xlSize = -2;
                }
            }

    for (int loc = 0; loc < NumLocations; ++loc) {
        int latest = ClassActuator;  // the class of the latest kind so far
        for (int j = 0; j < v.slots[loc]; ++j) {
            const MechSlot &s = v.slot[loc][j];
            size_t at = slotOffset(w, loc, j);
            bool rear = s.Class == ClassWeapon && s.Status == 0xFF;
            const ItemLine &item = items.row[s.Class][s.Type][rear ? 1 : 0];
            w.keep[loc][j] = item.text != nullptr;
            if (item.text == nullptr) {
                const Classified &c = item.got;
                char becomes[48];
                snprintf(becomes, sizeof becomes, c.kind == ItemKind::None ? "%s" : "%s row %d", kindName(c.kind), c.row);
                problem(w, at + 1, "%s row %d ('%s') in %s cannot be expressed on a sheet (a line with its text becomes %s)",
                        className(s.Class), s.Type, slotText(s), locationCode(loc), becomes);
                continue;
            }
            if (ClassRank[s.Class] < ClassRank[latest])
                problem(w, at, "the %s slot after %s slots in %s cannot be expressed on a sheet (a location lists "
                        "actuators, weapons, ammunition, equipment, empty slots and continuations in this order)",
                        className(s.Class), className(latest), locationCode(loc));
            else
                latest = s.Class;
            int size = 1, status = 0;
            if (s.Class == ClassWeapon) size = weapSize(s.Type), status = rear ? 0xFF : 0;
            if (s.Class == ClassAmmo) status = ammoState(s.Type) & 0xFF;
            if (s.Class == ClassEquipment && s.Type == EquipHeatSink) size = heatSinkSlots(static_cast<int16_t>(w.heatSinkType));
            if (s.Class == ClassActuator && s.Type == ActXLEngine) size = xlEngineSlots(w.tons) & 0xFF;
            if (s.Size != size && !noTons[loc][j])
                problem(w, at + 2, "size %d of the '%s' slot in %s cannot be expressed on a sheet (a sheet gives %d)",
                        s.Size, slotText(s), locationCode(loc), size);
            if (s.Status != status && s.Class != ClassWeapon)
                problem(w, at + 3, "status %d of the '%s' slot in %s cannot be expressed on a sheet (a sheet gives %d)",
                        s.Status, slotText(s), locationCode(loc), status);
            if (s.Class == ClassWeapon && s.Status != 0 && s.Status != 0xFF)
                problem(w, at + 3, "status %d of the '%s' slot in %s cannot be expressed on a sheet (a sheet gives 0, or "
                        "255 when rear-mounted)", s.Status, slotText(s), locationCode(loc));
        }
    }
}

// Weapon list entries against the weapon slots. The k-th weapon line of a
// location takes its k-th weapon slot while the location has room; the first
// forty lines give the list. A list location names the line's location and
// rear flag, two ways for 6 (right leg, or rear with no location) and 7 (left
// leg, or head rear); the choice that leaves the fewest slots to weapon lines
// after the fortieth is searched for.
struct WeaponMatch {
    const MechFileView *v;
    int n[NumLocations];               // weapon slots kept per location
    int row[NumLocations][MaxSlots];
    bool rear[NumLocations][MaxSlots];
    int slot[NumLocations][MaxSlots];  // their index in the slot list
    bool roomless[NumLocations];       // the weapon slots fill the location up
    int ptr[NumLocations];
};

struct Option {
    int loc;
    bool rear;
};

int optionsOf(int listLoc, Option out[2]) {
    if (listLoc <= 5) return out[0] = {listLoc, false}, 1;
    if (listLoc == 6) return out[0] = {RL, false}, out[1] = {-1, true}, 2;
    if (listLoc == 7) return out[0] = {LL, false}, out[1] = {HD, true}, 2;
    if (listLoc <= 14) return out[0] = {listLoc - 7, true}, 1;
    return out[0] = {-1, false}, 1;
}

// 0 when the option fits as a slot, 1 as a line without a slot, -1 not at all.
int fits(const WeaponMatch &m, const Option &o, int row) {
    if (o.loc < 0) return 1;
    int p = m.ptr[o.loc];
    if (p < m.n[o.loc]) return m.row[o.loc][p] == row && m.rear[o.loc][p] == o.rear ? 0 : -1;
    return m.roomless[o.loc] ? 1 : -1;
}

constexpr int Never = 1000;
int16_t Memo[MaxWeapons + 1][MaxSlots + 1][MaxSlots + 1][MaxSlots + 1];
int8_t Choice[MaxWeapons + 1][MaxSlots + 1][MaxSlots + 1][MaxSlots + 1];

// Fewest slots left for weapon lines after the list, from entry e on.
int leastLeft(WeaponMatch &m, int e) {
    // The other locations' progress is the same for every choice.
    int16_t &memo = Memo[e][m.ptr[HD]][m.ptr[RL]][m.ptr[LL]];
    int8_t &choice = Choice[e][m.ptr[HD]][m.ptr[RL]][m.ptr[LL]];
    if (memo >= 0) return memo;
    int best = Never;
    if (e == m.v->weapons) {
        int left = 0;
        for (int loc = 0; loc < NumLocations; ++loc) left += m.n[loc] - m.ptr[loc];
        best = left > 0 && m.v->weapons < MaxWeapons ? Never : left;
    } else {
        Option option[2];
        int k = optionsOf(m.v->weapon[e].loc, option);
        for (int i = 0; i < k; ++i) {
            int how = fits(m, option[i], m.v->weapon[e].type);
            if (how < 0) continue;
            if (how == 0) ++m.ptr[option[i].loc];
            int left = leastLeft(m, e + 1);
            if (how == 0) --m.ptr[option[i].loc];
            if (left < best) best = left, choice = static_cast<int8_t>(i);
        }
    }
    memo = static_cast<int16_t>(best);
    return best;
}

void addWeaponLine(Work &w, int row, int loc, bool rear, int slot) {
    if (w.nWeapons == MaxWeaponLines) return;
    w.weapon[w.nWeapons] = WeaponLine{row, loc, rear, slot, -1, -1};
    if (slot >= 0) w.weaponOfSlot[loc][slot] = w.nWeapons;
    ++w.nWeapons;
}

void weapons(Work &w) {
    const MechFileView &v = *w.v;
    WeaponMatch m{};
    m.v = &v;
    for (int loc = 0; loc < NumLocations; ++loc) {
        int actuators = 0;
        for (int j = 0; j < v.slots[loc]; ++j) {
            const MechSlot &s = v.slot[loc][j];
            w.weaponOfSlot[loc][j] = -1;
            if (!w.keep[loc][j]) continue;
            if (s.Class == ClassActuator) ++actuators;
            if (s.Class != ClassWeapon) continue;
            int k = m.n[loc]++;
            m.row[loc][k] = s.Type;
            m.rear[loc][k] = s.Status == 0xFF;
            m.slot[loc][k] = j;
        }
        m.roomless[loc] = actuators + m.n[loc] >= MaxSlots;
    }
    // Only the planes of entries 0..W are ever read.
    memset(Memo, 0xFF, sizeof Memo[0] * static_cast<size_t>(v.weapons + 1));
    bool exact = leastLeft(m, 0) < Never;
    for (int e = 0; e < v.weapons; ++e) {
        const auto &entry = v.weapon[e];
        Option option[2];
        int k = optionsOf(entry.loc, option);
        int pick = -1;
        if (exact) {
            pick = Choice[e][m.ptr[HD]][m.ptr[RL]][m.ptr[LL]];
        } else {
            // No choice gives the list: say where it first breaks, taking the
            // options that fit a slot first.
            for (int pass = 0; pass < 2 && pick < 0; ++pass)
                for (int i = 0; i < k && pick < 0; ++i)
                    if (fits(m, option[i], entry.type) == pass) pick = i;
        }
        if (pick < 0) {
            int loc = option[0].loc;
            problem(w, w.layout.weapons + 1 + WeaponEntry * static_cast<size_t>(e) + 1,
                    "weapon list entry %d ('%s' at location %d) cannot be expressed on a sheet (%s holds no further "
                    "weapon slot for it)", e, ShortWeap[entry.type], entry.loc, locationCode(loc));
            continue;
        }
        const Option &o = option[pick];
        int slot = -1;
        if (fits(m, o, entry.type) == 0) slot = m.slot[o.loc][m.ptr[o.loc]++];
        addWeaponLine(w, entry.type, o.loc, o.rear, slot);
    }
    // Slots left over: weapon lines after the fortieth, or, with a shorter
    // list, slots that no list entry gives.
    for (int loc = 0; loc < NumLocations; ++loc)
        for (int p = m.ptr[loc]; p < m.n[loc]; ++p) {
            int j = m.slot[loc][p];
            if (v.weapons < MaxWeapons)
                problem(w, slotOffset(w, loc, j), "the '%s' slot in %s cannot be expressed on a sheet (the weapon list "
                        "holds no entry for it)", slotText(v.slot[loc][j]), locationCode(loc));
            addWeaponLine(w, m.row[loc][p], loc, m.rear[loc][p], j);
        }
}

// CASE and the XL Engine act through every line that registers one, placed
// or not: CASE lines in a location already full, or lines without a
// location, give what the slots alone do not.
void extras(Work &w) {
    const MechFileView &v = *w.v;
    int sum = 0;
    bool caseSlot = false, xlSlot = false;
    bool full[NumLocations];
    for (int loc = 0; loc < NumLocations; ++loc) {
        int kept = 0;
        bool later = false;
        for (int j = 0; j < v.slots[loc]; ++j) {
            if (!w.keep[loc][j]) continue;
            const MechSlot &s = v.slot[loc][j];
            ++kept;
            later |= s.Class == ClassNull || s.Class == ClassContinue;
            if (s.Class == ClassEquipment && s.Type == EquipCASE) caseSlot = true, sum += 1 << loc;
            if (s.Class == ClassActuator && s.Type == ActXLEngine) xlSlot = true;
        }
        // A CASE line placed after the location's equipment finds no room.
        full[loc] = kept == MaxSlots && !later;
    }
    typeCodes(w, xlSlot, caseSlot);
    w.hatchetExtra = v.types[TypeHatchet] == 1 && !xlSlot;

    // A CASE slot gives CASE type 1 whatever the file says (reported with the
    // type), and with it the sum of the CASE lines.
    int caseType = caseSlot ? 1 : v.types[TypeCase], want = v.types[CaseLocationsCode];
    size_t at = w.layout.types + CaseLocationsCode;
    if (caseType == 0) {
        if (want != 0)
            problem(w, at, "CASE locations %d cannot be expressed on a sheet (with CASE type 0 a sheet gives 0)", want);
        return;
    }
    // Fewest CASE lines in full locations that bring the sum's low byte to
    // the file's, by breadth over the 256 residues.
    int need = (want - sum) & 0xFF;
    int from[256], step[256];
    for (int &f : from) f = -1;
    from[0] = 0;
    int queue[256], head = 0, tail = 0;
    queue[tail++] = 0;
    while (head < tail && from[need] < 0) {
        int r = queue[head++];
        for (int loc = 0; loc < NumLocations; ++loc) {
            int next = (r + (1 << loc)) & 0xFF;
            if (!full[loc] || from[next] >= 0) continue;
            from[next] = r, step[next] = loc;
            queue[tail++] = next;
        }
    }
    if (from[need] < 0) {
        problem(w, at, "CASE locations %d cannot be expressed on a sheet (the CASE slots give %d)", want, sum & 0xFF);
        need = 0;
    }
    for (int r = need; r != 0; r = from[r]) ++w.caseExtra[step[r]];
    bool any = caseSlot;
    for (int loc = 0; loc < NumLocations; ++loc) any |= w.caseExtra[loc] > 0;
    if (!any) w.caseExtra[Tail] = 1;
}

void append(Block &b, int loc, int number, const char *text, int weapon) {
    if (b.n < MaxBlockLines) b.line[b.n++] = Line{loc, number, text, weapon};
}

// Lays out each location's lines: its slots in slot order, each item's
// further slots as item-number-0 lines where the 78 lines leave room, weapon
// lines that find the location full, CASE lines that add only to the CASE
// sum, and free slots up to the location's size.
void blocks(Work &w) {
    const MechFileView &v = *w.v;
    const ItemLines &items = itemLines();
    int required[NumLocations + 1] = {};
    for (int e = 0; e < w.nWeapons; ++e)
        if (w.weapon[e].slot < 0) ++required[w.weapon[e].loc < 0 ? Tail : w.weapon[e].loc];
    for (int loc = 0; loc < NumLocations; ++loc)
        for (int j = 0; j < v.slots[loc]; ++j) required[loc] += w.keep[loc][j] ? 1 : 0;
    for (int b = 0; b <= Tail; ++b) required[b] += w.caseExtra[b];
    required[Tail] += w.hatchetExtra ? 1 : 0;
    int total = 0;
    for (int r : required) total += r;
    if (total > CritLines)
        problem(w, w.slotAt[0], "slots and weapon list entries needing %d critical lines cannot be expressed on a sheet "
                "(a sheet has %d)", total, CritLines);

    // Each kind's registry holds 77 lines.
    int kinds[7] = {};
    for (int loc = 0; loc < NumLocations; ++loc)
        for (int j = 0; j < v.slots[loc]; ++j)
            if (w.keep[loc][j] && v.slot[loc][j].Class != ClassWeapon) ++kinds[v.slot[loc][j].Class];
    kinds[ClassWeapon] = w.nWeapons;
    kinds[ClassActuator] += w.hatchetExtra ? 1 : 0;
    for (int c : w.caseExtra) kinds[ClassEquipment] += c;
    for (int cls = 0; cls < 7 && total <= CritLines; ++cls)
        if (classRow(cls) != nullptr)
        if (kinds[cls] >= RegistrySize)
            problem(w, w.slotAt[0], "%d %s lines cannot be expressed on a sheet (a sheet registers at most %d of one kind)",
                    kinds[cls], className(cls), RegistrySize - 1);

    int spare = CritLines - total;
    int more[NumLocations][MaxSlots] = {};
    int lines[NumLocations];
    for (int loc = 0; loc < NumLocations; ++loc) {
        lines[loc] = required[loc];
        for (int j = 0; j < v.slots[loc]; ++j) {
            const MechSlot &s = v.slot[loc][j];
            if (!w.keep[loc][j] || items.row[s.Class][s.Type][s.Status == 0xFF && s.Class == ClassWeapon].more == nullptr)
                continue;
            int k = s.Size - 1;
            if (k > Locations[loc].slots - lines[loc]) k = Locations[loc].slots - lines[loc];
            if (k > spare) k = spare;
            if (k <= 0) continue;
            more[loc][j] = k;
            lines[loc] += k;
            spare -= k;
        }
    }
    for (int loc = 0; loc < NumLocations; ++loc) {
        Block &b = w.block[loc];
        int number = 1;
        for (int j = 0; j < v.slots[loc]; ++j) {
            if (!w.keep[loc][j]) continue;
            const MechSlot &s = v.slot[loc][j];
            const ItemLine &item = items.row[s.Class][s.Type][s.Status == 0xFF && s.Class == ClassWeapon];
            int e = s.Class == ClassWeapon ? w.weaponOfSlot[loc][j] : -1;
            if (e >= 0) w.weapon[e].block = loc, w.weapon[e].at = b.n;
            if (s.Class == ClassWeapon && e < 0) {
                number += 1 + more[loc][j];  // a slot without its weapon line: left out
                continue;
            }
            append(b, loc, number++, item.text, e);
            for (int k = 0; k < more[loc][j]; ++k, ++number) append(b, loc, 0, item.more, e);
        }
        for (int e = 0; e < w.nWeapons; ++e) {
            WeaponLine &wl = w.weapon[e];
            if (wl.loc != loc || wl.slot >= 0) continue;
            wl.block = loc, wl.at = b.n;
            append(b, loc, number++, items.row[ClassWeapon][wl.row][wl.rear].text, e);
        }
        for (int k = 0; k < w.caseExtra[loc]; ++k) append(b, loc, number++, items.row[ClassEquipment][EquipCASE][0].text, -1);
        for (; lines[loc] < Locations[loc].slots && spare > 0; ++lines[loc], --spare) append(b, loc, number++, "", -1);
    }
    Block &tail = w.block[Tail];
    int number = 1;
    for (int e = 0; e < w.nWeapons; ++e) {
        WeaponLine &wl = w.weapon[e];
        if (wl.loc >= 0) continue;
        wl.block = Tail, wl.at = tail.n;
        append(tail, -1, number++, items.row[ClassWeapon][wl.row][wl.rear].text, e);
    }
    if (w.hatchetExtra) append(tail, -1, number++, items.row[ClassActuator][ActXLEngine][0].text, -1);
    for (int k = 0; k < w.caseExtra[Tail]; ++k) append(tail, -1, number++, items.row[ClassEquipment][EquipCASE][0].text, -1);
}

// The critical lines in sheet order. Every weapon line's place is fixed by
// the weapon list, which is in sheet order across locations: the longest run
// of weapons whose locations already come in block order stays in its
// blocks, and every other weapon line moves next to the nearest of those, on
// the side of its own location.
int criticalLines(Work &w, Line *out, int capacity) {
    int n = w.nWeapons;
    static int len[MaxWeaponLines], prev[MaxWeaponLines];
    static bool anchored[MaxWeaponLines];
    static int before[MaxWeaponLines][MaxWeaponLines], nBefore[MaxWeaponLines];
    static int after[MaxWeaponLines][MaxWeaponLines], nAfter[MaxWeaponLines];
    int last = -1;
    for (int e = 0; e < n; ++e) {
        len[e] = 1, prev[e] = -1, anchored[e] = false, nBefore[e] = nAfter[e] = 0;
        for (int f = 0; f < e; ++f)
            if (w.weapon[f].block <= w.weapon[e].block && len[f] + 1 > len[e]) len[e] = len[f] + 1, prev[e] = f;
        if (last < 0 || len[e] > len[last]) last = e;
    }
    for (int e = last; e >= 0; e = prev[e]) anchored[e] = true;
    for (int e = 0; e < n;) {
        if (anchored[e]) {
            ++e;
            continue;
        }
        int a = e - 1, c = e;
        while (c < n && !anchored[c]) ++c;
        bool late = false;
        for (int f = e; f < c; ++f) {
            bool toLater = a < 0 || (c < n && (late || w.weapon[f].block > w.weapon[a].block));
            if (toLater) {
                late = true;
                before[c][nBefore[c]++] = f;
            } else {
                after[a][nAfter[a]++] = f;
            }
        }
        e = c;
    }

    int count = 0;
    auto put = [&](const Line &line) {
        if (count < capacity) out[count++] = line;
    };
    auto group = [&](int e) {
        const Block &b = w.block[w.weapon[e].block];
        for (int i = w.weapon[e].at; i < b.n && b.line[i].weapon == e; ++i) put(b.line[i]);
    };
    for (int blk = 0; blk <= Tail; ++blk) {
        const Block &b = w.block[blk];
        for (int i = 0; i < b.n; ++i) {
            int e = b.line[i].weapon;
            if (e < 0) {
                put(b.line[i]);
                continue;
            }
            if (w.weapon[e].at != i || !anchored[e]) continue;
            for (int k = 0; k < nBefore[e]; ++k) group(before[e][k]);
            group(e);
            for (int k = 0; k < nAfter[e]; ++k) group(after[e][k]);
        }
    }
    return count;
}

// With more lines than a sheet has, the lines left out take their CASE and
// hatchet effects with them: the flags the 78 lines give, where they differ.
void droppedFlags(Work &w, const Line *crit, int n) {
    const MechFileView &v = *w.v;
    const ItemLines &items = itemLines();
    bool reported[TypeCodes] = {};
    for (int i = 0; i < w.result->problems; ++i)
        for (size_t t = 0; t < TypeCodes; ++t) reported[t] |= w.result->problem[i].offset == w.layout.types + t;
    int caseType = 0, caseSum = 0, hatchet = 0;
    for (int i = 0; i < n; ++i) {
        const char *text = crit[i].text;
        if (crit[i].number > 0 && strcmp(text, items.row[ClassEquipment][EquipCASE][0].text) == 0)
            caseType = 1, caseSum += crit[i].loc >= 0 ? 1 << crit[i].loc : 0;
        if (strcmp(text, items.row[ClassActuator][ActXLEngine][0].text) == 0) hatchet = 1;
    }
    const struct {
        int code, gives;
        const char *field;
    } flags[] = {{TypeHatchet, hatchet, "hatchet type"}, {TypeCase, caseType, "CASE type"},
                 {CaseLocationsCode, caseSum & 0xFF, "CASE locations"}};
    for (const auto &f : flags)
        if (!reported[f.code] && v.types[f.code] != f.gives)
            problem(w, w.layout.types + f.code, "%s %d cannot be expressed on a sheet (the lines that fit give %d)",
                    f.field, v.types[f.code], f.gives);
}

void sortProblems(SheetResult &r) {
    for (int i = 1; i < r.problems; ++i)
        for (int j = i; j > 0 && r.problem[j - 1].offset > r.problem[j].offset; --j) {
            SheetProblem t = r.problem[j];
            r.problem[j] = r.problem[j - 1];
            r.problem[j - 1] = t;
        }
}

void armCodes(Work &w) {
    const MechFileView &v = *w.v;
    resetConversion();
    // The arm's slots as the sheet gives them: the kept ones, kind by kind.
    for (int loc : {RA, LA}) {
        int k = 0;
        for (int rank = 0; rank <= ClassRank[ClassContinue]; ++rank)
            for (int j = 0; j < v.slots[loc]; ++j) {
                const MechSlot &s = v.slot[loc][j];
                if (!w.keep[loc][j] || ClassRank[s.Class] != rank) continue;
                Mech.Crit[loc][k++] = MechCriticals{static_cast<int8_t>(s.Class), static_cast<int8_t>(s.Type),
                                                    static_cast<int8_t>(s.Size), static_cast<int8_t>(s.Status)};
            }
    }
    int left = armCode(LA), right = armCode(RA);
    resetConversion();
    if (v.leftArm != left)
        problem(w, w.layout.header + 5, "left arm code %d cannot be expressed on a sheet (the arm's slots give %d)", v.leftArm, left);
    if (v.rightArm != right)
        problem(w, w.layout.header + 6, "right arm code %d cannot be expressed on a sheet (the arm's slots give %d)", v.rightArm, right);
}

}  // namespace

int sheetFromMechFile(const MechFileView &v, SheetResult *result) {
    static Work w;
    w = Work{};
    w.v = &v;
    w.result = result;
    result->problems = 0;
    result->sheet.clear();
    size_t entries = 0;
    for (int n : v.slots) entries += static_cast<size_t>(n);
    w.layout = layoutOf(v.nameLen, v.codeLen, static_cast<size_t>(v.weapons), entries);
    w.slotAt[0] = w.layout.slots;
    for (int loc = 1; loc < NumLocations; ++loc)
        w.slotAt[loc] = w.slotAt[loc - 1] + 1 + SlotEntry * static_cast<size_t>(v.slots[loc - 1]);

    std::string name = nameAndCode(w);
    if (v.type > 1) problem(w, w.layout.header, "body type %d cannot be expressed on a sheet (a sheet gives 0 or 1)", v.type);
    checkSlots(w);
    armCodes(w);
    weapons(w);
    extras(w);
    blocks(w);
    static Line crit[CritLines];
    int n = criticalLines(w, crit, CritLines);
    droppedFlags(w, crit, n);
    sortProblems(*result);

    std::string &s = result->sheet;
    char line[64];
    addLine(s, "Design sheet made by mec2mep from a mech file");
    addLine(s, name.c_str());
    for (const char *text : {"Designer: unknown", "Role: unknown", "Rules: unknown", "Cost: unknown", "BV: unknown",
                             "------------------------------"})
        addLine(s, text);
    // Tech base 0 is any pair but the three known years of the Inner Sphere.
    addLine(s, InnerSphere);
    snprintf(line, sizeof line, "Year: %d", v.techBase == 0 ? 3025 : TechBaseYears[v.techBase]);
    assert(getTechBase(InnerSphere, line) == v.techBase);
    addLine(s, line);
    addLine(s, v.type == 1 ? QuadWord : "Biped");
    snprintf(line, sizeof line, "Tons: %u", static_cast<unsigned>(static_cast<uint16_t>(w.tons)));
    addLine(s, line);
    addLine(s, v.types[TypeEngine] != 0 ? XLWord : "Fusion");
    addLine(s, w.heatSinkType == 1 ? DoubleWord : "Single");
    addLine(s, v.types[TypeStructure] != 0 ? EndoSteelWord : "Standard");
    addLine(s, v.types[TypeArmour] != 0 ? FerroFibreWord : "Standard");
    snprintf(line, sizeof line, "Walk: %d", v.walk);
    addLine(s, line);
    snprintf(line, sizeof line, "Jump: %d", v.jump);
    addLine(s, line);
    snprintf(line, sizeof line, "Heat sinks: %d", v.heatSinks);
    addLine(s, line);
    for (const char *text : {"------------------------------", "Location   Armour   Internal", "",
                             "Armour and internal structure"})
        addLine(s, text);
    // Sheet order of the location lines, by armour index; 8..10 are rear lines.
    static const int Armour[11] = {HD, LA, LT, LTr, CT, CTr, RT, RTr, RA, LL, RL};
    for (int a : Armour) {
        // 10 * (a - 48) + (b - 48): characters after '9' give 100 and more.
        int value = v.armour[a];
        if (a >= NumLocations) {
            snprintf(line, sizeof line, "%s%c%c rear", locationCode(a - 7), '0' + value / 10,
                     '0' + value % 10);
        } else {
            int st = v.structure[a];
            snprintf(line, sizeof line, "%s%c%c armour %c%c internal", locationCode(a), '0' + value / 10,
                     '0' + value % 10, '0' + st / 10, '0' + st % 10);
            assert((getStruct(line) & 0xFF) == st);
        }
        assert((getArmour(line) & 0xFF) == value);
        addLine(s, line);
    }
    for (const char *text : {"Notes: 0", "==============================", "Critical hits", "---------------"})
        addLine(s, text);
    for (int i = 0; i < CritLines; ++i) {
        if (i >= n) {
            addLine(s, "");
            continue;
        }
        const Line &c = crit[i];
        char number[8] = "   ";
        if (c.number > 0) snprintf(number, sizeof number, c.number < 100 ? "%2d " : "%3d", c.number);
        snprintf(line, sizeof line, "%s%s%s%s", number, locationCode(c.loc), c.text[0] != 0 ? "  " : "", c.text);
        addLine(s, line);
    }
    addLine(s, "");
    addLine(s, "End of sheet");
    return result->problems == 0 ? 0 : 1;
}
