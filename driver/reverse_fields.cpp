// The reverse run's field checks: every field of the file against what a
// sheet line gives.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/formatter.h"
#include "catalogue/catalogue.h"
#include "catalogue/locations.h"
#include "driver/reverse_work.h"
#include "output/alloc.h"
#include "output/writer.h"
#include "sheet/print.h"

namespace reverse {

void problem(Work &w, size_t offset, const char *format, ...) {
    SheetProblem p{};
    p.offset = offset;
    va_list args;
    va_start(args, format);
    p.why = formatStringList(format, args);
    va_end(args);
    w.result->problem.push_back(std::move(p));
}

namespace {

constexpr int NameLineLen = LineSize - 1;  // longest header line the run keeps

// The kind whose flag row sets type code `i`, as its type or its sum.
const KindRow *flagOf(int i) {
    for (const KindRow &k : Kinds)
        if (k.flag.row >= 0 && (k.flag.type == i || k.flag.sum == i)) return &k;
    return nullptr;
}

// The type codes a sheet can make 1: the header's type lines and the flags
// that the kinds' flag rows set. Every other code stays 0.
bool binaryType(int i) {
    return i == TypeEngine || i == TypeStructure || i == TypeArmour || i == TypeHeatSink ||
           (flagOf(i) != nullptr && flagOf(i)->flag.type == i);
}

// What the kept slots give, by type code: whether a slot of a flag row sets
// it, and the sum of 1 << location over such slots.
struct FlagSlots {
    bool set[TypeCodes];
    int sum[TypeCodes];
};

// A byte that the sheet reader cannot carry in a line, or nullptr.
const char *unreadable(unsigned char c) {
    switch (c) {
        case 10: return "a line feed ends the sheet line";
        case 13: return "the sheet reader drops every carriage return";
        case 26: return "Ctrl-Z ends the sheet";
        default: return nullptr;
    }
}

// The name's bytes that a line carries, each other one reported.
std::string cleanName(Work &w) {
    const MechFileView &v = *w.v;
    std::string name(v.name, v.nameLen), clean;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (const char *why = unreadable(c)) {
            problem(w, w.layout.name + i, "name byte %d cannot be expressed on a sheet (%s)", c, why);
        } else if (c == ' ' && i + 1 < name.size() && name[i + 1] == ' ') {
            problem(w, w.layout.name + i, "two blanks in a row in the name cannot be expressed on a sheet (they end the name)");
        } else {
            clean += static_cast<char>(c);
        }
    }
    return clean;
}

std::string cleanCode(Work &w) {
    const MechFileView &v = *w.v;
    std::string code(v.code, v.codeLen), clean;
    size_t codeAt = w.layout.code;
    for (size_t i = 0; i < code.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(code[i]);
        if (const char *why = unreadable(c))
            problem(w, codeAt + i, "code byte %d cannot be expressed on a sheet (%s)", c, why);
        else if (c == ' ')
            problem(w, codeAt + i, "a blank in the code cannot be expressed on a sheet (a blank ends the code)");
        else if (c == '/')
            problem(w, codeAt + i, "'/' in the code cannot be expressed on a sheet (mep2mec refuses a code holding '/')");
        else
            clean += static_cast<char>(c);
    }
    return clean;
}

void typeCodes(Work &w, const FlagSlots &slots) {
    const MechFileView &v = *w.v;
    for (int i = 0; i < static_cast<int>(TypeCodes); ++i) {
        int t = v.types[i];
        size_t at = w.layout.types + i;
        const KindRow *flag = flagOf(i);
        if (flag != nullptr && flag->flag.sum == i) continue;  // a sum, checked with its lines
        if (!binaryType(i) && t != 0)
            problem(w, at, "%s type %d cannot be expressed on a sheet (a sheet always gives 0)", TypeFields[i].name, t);
        else if (t > 1)
            problem(w, at, "%s type %d cannot be expressed on a sheet (a sheet gives 0 or 1)", TypeFields[i].name, t);
        else if (t == 0 && slots.set[i])
            problem(w, at, "%s type 0 cannot be expressed on a sheet (%s gives 1)", TypeFields[i].name, flag->flag.slot);
    }
}

// The tons whose low byte is the file's that give a slot of a tons row (the
// XL Engine's) its size by its kind's rule, nearest to the file's first,
// into w.tons: for the first such slot whose size some tons give. Every such
// slot before it is reported and marked in `reported`.
void tonsOfSlots(Work &w, bool reported[NumLocations][MaxSlots]) {
    const MechFileView &v = *w.v;
    for (int loc = 0; loc < NumLocations; ++loc)
        for (int j = 0; j < v.slots[loc]; ++j) {
            const MechSlot &s = v.slot[loc][j];
            const KindRow &kind = *classRow(s.Class);
            if (kind.tonsRow < 0 || s.Type != kind.tonsRow) continue;
            for (int k = 0; k <= 128; ++k)
                for (int sign : {1, -1}) {
                    int tons = v.tons + sign * 256 * k;
                    if (tons < -32768 || tons > 32767) continue;
                    const SlotFacts facts = {static_cast<int16_t>(tons), static_cast<int16_t>(w.heatSinkType)};
                    if ((kind.slots(s.Type, facts) & 0xFF) == s.Size) {
                        w.tons = static_cast<int16_t>(tons);
                        return;
                    }
                }
            problem(w, slotOffset(w, loc, j) + 2,
                    "size %d of the '%s' slot in %s cannot be expressed on a sheet (no tons whose low "
                    "byte is %d give it)", s.Size, slotText(s), locationCode(loc), v.tons);
            reported[loc][j] = true;
        }
}

// The size and status bytes a sheet line gives a slot of this class and
// row: its kind's rules, as allocation applies them.
void sheetGives(const Work &w, const MechSlot &s, bool rear, int *size, int *status) {
    const KindRow &kind = *classRow(s.Class);
    *size = kind.slots(s.Type, SlotFacts{w.tons, static_cast<int16_t>(w.heatSinkType)}) & 0xFF;
    *status = kind.status(s.Type, rear) & 0xFF;
}

// "actuators, weapons, ... and continuations": the kinds in slot order.
std::string kindOrderText() {
    std::string text;
    for (int at = 0; at < NumKinds; ++at) {
        if (at > 0) text += at + 1 < NumKinds ? ", " : " and ";
        text += kindAt(at)->plural;
    }
    return text;
}

// Checks slot j of `loc` against the line of its row: whether one gives it
// at all, its place in the kind order (`latest`: the class of the latest kind
// so far), its size and status.
void checkSlot(Work &w, const ItemLines &items, int loc, int j, bool sizeReported, int *latest) {
    const MechSlot &s = w.v->slot[loc][j];
    size_t at = slotOffset(w, loc, j);
    bool rear = s.Class == ClassWeapon && s.Status == RearStatus;
    const ItemLine &item = itemOf(items, s);
    // A weapon slot whose status says neither way is kept as either line.
    const bool eitherWay = s.Class == ClassWeapon && s.Status != 0 && s.Status != RearStatus;
    w.keep[loc][j] = item.text != nullptr || (eitherWay && lineOf(items, ItemKind::Weapon, s.Type, true).text != nullptr);
    if (!w.keep[loc][j]) {
        const Classified &c = item.got;
        char becomes[48];
        formatText(becomes, sizeof becomes, c.kind == ItemKind::None ? "%s" : "%s row %d", kindName(c.kind), c.row);
        problem(w, at + 1, "%s row %d ('%s') in %s cannot be expressed on a sheet (a line with its text becomes %s)",
                className(s.Class), s.Type, slotText(s), locationCode(loc), becomes);
        return;
    }
    if (placeOf(s.Class) < placeOf(*latest))
        problem(w, at, "the %s slot after %s slots in %s cannot be expressed on a sheet (a location lists "
                "%s in this order)", className(s.Class), className(*latest), locationCode(loc), kindOrderText().c_str());
    else
        *latest = s.Class;
    int size = 1, status = 0;
    sheetGives(w, s, rear, &size, &status);
    if (s.Size != size && !sizeReported)
        problem(w, at + 2, "size %d of the '%s' slot in %s cannot be expressed on a sheet (a sheet gives %d)",
                s.Size, slotText(s), locationCode(loc), size);
    if (s.Status != status && s.Class != ClassWeapon)
        problem(w, at + 3, "status %d of the '%s' slot in %s cannot be expressed on a sheet (a sheet gives %d)",
                s.Status, slotText(s), locationCode(loc), status);
    if (s.Class == ClassWeapon && s.Status != 0 && s.Status != RearStatus)
        problem(w, at + 3, "status %d of the '%s' slot in %s cannot be expressed on a sheet (a sheet gives 0, or "
                "%d when rear-mounted)", s.Status, slotText(s), locationCode(loc), RearStatus);
}

}  // namespace

void nameAndCode(Work &w, std::string *code, std::string *name) {
    // What no line can carry goes first, so that the nearest line holds the rest.
    *name = cleanName(w);
    *code = cleanCode(w);
    std::string line;
    if (sheetNameLine(*code, *name, &line)) return;
    problem(w, w.layout.name, "a name of %zu and a code of %zu characters cannot be expressed on a sheet (the name line holds %d)",
            name->size(), code->size(), NameLineLen);
    // The nearest line: the name cut first, then the code.
    while (!sheetNameLine(*code, *name, &line)) {
        if (!name->empty())
            name->pop_back();
        else
            code->pop_back();
    }
}

// Checks every slot against what a sheet line gives, and keeps those that
// one does; finds the tons that give the slots of a tons row their size.
void checkSlots(Work &w) {
    const MechFileView &v = *w.v;
    const ItemLines &items = w.items;
    w.heatSinkType = v.types[TypeHeatSink] != 0 ? 1 : 0;
    w.tons = v.tons;
    bool noTons[NumLocations][MaxSlots] = {};  // slots of a tons row already reported
    tonsOfSlots(w, noTons);
    for (int loc = 0; loc < NumLocations; ++loc) {
        int latest = kindAt(0)->cls;  // the class of the latest kind so far
        for (int j = 0; j < v.slots[loc]; ++j) checkSlot(w, items, loc, j, noTons[loc][j], &latest);
    }
}

// The arm codes the kept slots give, kind by kind, as the converter would
// place them, against the file's.
void armCodes(Work &w) {
    const MechFileView &v = *w.v;
    int16_t code[NumLocations] = {};
    for (int loc : {RA, LA}) {
        MechCriticals arm[MaxSlots] = {};
        int k = 0;
        for (int at = 0; at < NumKinds; ++at)
            for (int j = 0; j < v.slots[loc]; ++j) {
                const MechSlot &s = v.slot[loc][j];
                if (!w.keep[loc][j] || placeOf(s.Class) != at) continue;
                arm[k++] = MechCriticals{static_cast<int8_t>(s.Class), static_cast<int8_t>(s.Type),
                                         static_cast<int8_t>(s.Size), static_cast<int8_t>(s.Status)};
            }
        code[loc] = armCodeOf(arm);
    }
    const struct {
        const HeaderField &field;
        int loc;
    } arms[] = {{headerField(&rMech::LeftArm), LA}, {headerField(&rMech::RightArm), RA}};
    for (const auto &a : arms)
        if (v.*a.field.view != code[a.loc])
            problem(w, headerOffset(w.layout, a.field), "%s %d cannot be expressed on a sheet (the arm's slots give %d)",
                    a.field.name, v.*a.field.view, code[a.loc]);
}

// The flag rows (CASE, the XL Engine) act through every line that registers
// one, placed or not: their lines in a location already full, or lines
// without a location, give what the slots alone do not.
namespace {

FlagSlots slotFlags(const Work &w) {
    const MechFileView &v = *w.v;
    FlagSlots f{};
    for (int loc = 0; loc < NumLocations; ++loc)
        for (int j = 0; j < v.slots[loc]; ++j) {
            if (!w.keep[loc][j]) continue;
            const MechSlot &s = v.slot[loc][j];
            const FlagRule &rule = classRow(s.Class)->flag;
            if (rule.row < 0 || s.Type != rule.row) continue;
            f.set[rule.type] = true;
            if (rule.sum >= 0) f.sum[rule.sum] += 1 << loc;
        }
    return f;
}

// The locations where a further line of `kind` finds no room: all their
// slots kept, none of them placed after the kind's.
void fullFor(const Work &w, const KindRow &kind, bool full[NumLocations]) {
    const MechFileView &v = *w.v;
    for (int loc = 0; loc < NumLocations; ++loc) {
        int kept = 0;
        bool later = false;
        for (int j = 0; j < v.slots[loc]; ++j) {
            if (!w.keep[loc][j]) continue;
            ++kept;
            later |= placeOf(v.slot[loc][j].Class) > kind.place;
        }
        full[loc] = kept == MaxSlots && !later;
    }
}

// Fewest lines in full locations that bring the sum's low byte from `sum`
// to `want`, by breadth over the 256 residues, into `lines` by location.
// False when no such lines do.
bool sumLines(int lines[NumLocations + 1], int sum, int want, const bool full[NumLocations]) {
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
    if (from[need] < 0) return false;
    for (int r = need; r != 0; r = from[r]) ++lines[step[r]];
    return true;
}

// The lines of `kind`'s flag row that its flag and, for a sum, the sum of
// its locations need beyond what the slots give (`slots`).
void flagLinesOf(Work &w, const KindRow &kind, const FlagSlots &slots) {
    const MechFileView &v = *w.v;
    const FlagRule &f = kind.flag;
    int *lines = w.flagLines[kindIndex(kind.kind)];
    if (f.sum < 0) {
        lines[Tail] = v.types[f.type] == 1 && !slots.set[f.type] ? 1 : 0;
        return;
    }
    // A slot of the row gives its type 1 whatever the file says (reported
    // with the type), and with it the sum of the lines.
    int type = slots.set[f.type] ? 1 : v.types[f.type], want = v.types[f.sum];
    size_t at = w.layout.types + f.sum;
    if (type == 0) {
        if (want != 0)
            problem(w, at, "%s %d cannot be expressed on a sheet (with %s type 0 a sheet gives 0)", TypeFields[f.sum].name,
                    want, TypeFields[f.type].name);
        return;
    }
    bool full[NumLocations];
    fullFor(w, kind, full);
    if (!sumLines(lines, slots.sum[f.sum], want, full))
        problem(w, at, "%s %d cannot be expressed on a sheet (the %s slots give %d)", TypeFields[f.sum].name, want,
                critText(kind.cls, f.row), slots.sum[f.sum] & 0xFF);
    bool any = slots.set[f.type];
    for (int loc = 0; loc < NumLocations; ++loc) any |= lines[loc] > 0;
    if (!any) lines[Tail] = 1;
}

}  // namespace

void extras(Work &w) {
    const FlagSlots slots = slotFlags(w);
    typeCodes(w, slots);
    for (int at = 0; at < NumKinds; ++at)
        if (kindAt(at)->flag.row >= 0) flagLinesOf(w, *kindAt(at), slots);
}

// The lines the converter drops, beyond the sheet's 78 or beyond the 77 of
// their kind that it registers, take their flags with them: the flags the
// lines it registers give, where they differ.
void droppedFlags(Work &w, const Line *crit, int n) {
    const MechFileView &v = *w.v;
    const ItemLines &items = w.items;
    bool reported[TypeCodes] = {};
    for (const SheetProblem &p : w.result->problem)
        for (size_t t = 0; t < TypeCodes; ++t) reported[t] |= p.offset == w.layout.types + t;
    int gives[TypeCodes] = {};
    for (int i = 0; i < n; ++i) {
        if (crit[i].number == 0 || crit[i].dropped) continue;  // registers nothing
        for (const KindRow &k : Kinds) {
            if (k.flag.row < 0 || strcmp(crit[i].text, flagLine(items, k)) != 0) continue;
            gives[k.flag.type] = 1;
            if (k.flag.sum >= 0) gives[k.flag.sum] += crit[i].loc >= 0 ? 1 << crit[i].loc : 0;
        }
    }
    for (int code = 0; code < static_cast<int>(TypeCodes); ++code) {
        const KindRow *k = flagOf(code);
        if (k == nullptr || reported[code] || v.types[code] == (gives[code] & 0xFF)) continue;
        const bool sum = k->flag.sum == code;
        problem(w, w.layout.types + code, "%s%s %d cannot be expressed on a sheet (the lines that fit give %d)",
                TypeFields[code].name, sum ? "" : " type", v.types[code], gives[code] & 0xFF);
    }
}

void sortProblems(MechSheet &r) {
    std::stable_sort(r.problem.begin(), r.problem.end(),
                     [](const SheetProblem &a, const SheetProblem &b) { return a.offset < b.offset; });
}

}  // namespace reverse
