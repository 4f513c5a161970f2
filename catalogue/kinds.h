// The kinds of item a critical line can become, and the facts about each:
// the class number the mech file stores, its place in a slot list, its names
// in messages and in the tools' output, the catalogue table its rows index,
// whether a sheet marks its further slots with item number 0 lines, whether
// a match prints a trace line, the size and status of its slots and what
// the status says, the record flag one of its rows sets, how the picture
// marks it and whether unit files name it. Every program reads this one
// table; the registry keeps one list per kind and allocation places the
// kinds in their order. A kind's catalogue table is in catalogue.h, the
// classifier's search steps over it in lookup.h and, for a kind that unit
// files name, its MTF spellings in mtfnames.h, which holds every row of it.
#pragma once

#include <cstdint>

#include "catalogue/catalogue.h"

// What a critical line became; None for a line that matched nothing. Gear is
// the equipment kind, Fixed the actuators and fixed systems.
enum class ItemKind : int8_t { None, Weapon, Ammunition, Gear, Fixed, NullSlot, Continuation };
constexpr int NumKinds = 6;

// MechCriticals.Class: which catalogue table a slot's row indexes. Class 5 is unused.
enum CritClass : int8_t {
    ClassNull = 0,
    ClassWeapon = 1,
    ClassAmmo = 2,
    ClassEquipment = 3,
    ClassActuator = 4,
    ClassContinue = 6,
};

// What a slot's size may depend on: the record's tons and heat sink type.
struct SlotFacts {
    int16_t tons, heatSinkType;
};

// Slots an "XL Engine" actuator takes at `tons` (the record's 16-bit value):
// (tons + 10) / 15 in 16-bit arithmetic; the file keeps its low 8 bits.
constexpr int16_t xlEngineSlots(int16_t tons) { return static_cast<int16_t>(static_cast<int16_t>(tons + 10) / 15); }

// Slots a "Heat Sink" takes: 3 for double heat sinks (type 1), else 1.
constexpr int16_t heatSinkSlots(int16_t heatSinkType) { return heatSinkType == 1 ? 3 : 1; }

// The slot size rules: the slots an item of row `row` takes.
constexpr int16_t weaponSlots(int row, SlotFacts) { return weapSize(row); }
constexpr int16_t equipmentSlots(int row, SlotFacts f) { return row == EquipHeatSink ? heatSinkSlots(f.heatSinkType) : 1; }
constexpr int16_t fixedSlots(int row, SlotFacts f) { return row == ActXLEngine ? xlEngineSlots(f.tons) : 1; }
constexpr int16_t oneSlot(int, SlotFacts) { return 1; }

// The slot status rules: the status an item of row `row` gets, `rear` when
// the rear search found it. The file keeps the low 8 bits (-1: 255).
constexpr int16_t rearFlag(int, bool rear) { return rear ? -1 : 0; }
constexpr int16_t shots(int row, bool) { return ammoState(row); }
constexpr int16_t noStatus(int, bool) { return 0; }

// A record flag that one row of a kind sets wherever its line stands,
// placed or not: allocation sets it, and the reverse run finds the lines
// that give it back. The codes are those of the mech file's type section.
struct FlagRule {
    int16_t row;       // the row that sets it; -1 for a kind none of whose rows does
    int8_t type;       // the type code it makes 1
    int8_t sum;        // the type code each such line adds 1 << location to (a sum, not a bit-or), or -1
    const char *slot;  // its slot in messages: "a CASE slot"
};
constexpr FlagRule NoFlag = {-1, -1, -1, nullptr};
constexpr int HatchetTypeCode = 9, CaseTypeCode = 14, CaseLocationsTypeCode = 15;  // checked in output/format.h

// How the picture marks a kind's slots: fill, ink, and a letter for
// black-and-white prints.
struct KindMarker {
    const char *fill, *ink, *letter;
};

struct KindRow {
    ItemKind kind;
    CritClass cls;                 // the class number in the mech file
    int8_t place;                  // its place in a location's slot list: allocation places kind by kind
    const char *name;              // in messages and mepcheck's report
    const char *plural;            // in the message on the order of a slot list
    const char *counted;           // in mepcheck's counts
    const char *key;               // in mecdump's text and JSON
    int16_t rows;                  // rows of its catalogue table
    const char *(*text)(int row);  // bare catalogue text of a row
    bool continued;                // further slots are item number 0 lines
    bool traced;                   // a match prints " 0 <text>", the text as its step's table holds it
    int16_t (*slots)(int row, SlotFacts facts);  // the slots an item takes
    int16_t (*status)(int row, bool rear);       // the status of its slot
    int16_t tonsRow;               // the row whose slots follow the tons (the XL Engine's), -1 for none
    FlagRule flag;                 // the record flag one of its rows sets
    KindMarker marker;             // in the picture
    bool mtfNamed;                 // unit files name its rows (mtfnames.h)
};

// Rows in ItemKind order, so that row kind - 1 describes a kind.
inline constexpr KindRow Kinds[NumKinds] = {
    //  kind                    class           place  message name           plural           counted                key             rows       text           continued  traced  slots           status
    //   tons row     record flag                                                        picture marker                unit files
    {ItemKind::Weapon,       ClassWeapon,    1,     "weapon",              "weapons",       "weapons",             "weapon",       Weaps,     weaponText,    true,      false,  weaponSlots,    rearFlag,
         -1,          NoFlag,                                                            {"#c62828", "#ffffff", "W"},  true},
    {ItemKind::Ammunition,   ClassAmmo,      2,     "ammunition",          "ammunition",    "ammunition",          "ammunition",   Ammos,     ammoText,      true,      false,  oneSlot,        shots,
         -1,          NoFlag,                                                            {"#b45309", "#ffffff", "A"},  true},
    {ItemKind::Gear,         ClassEquipment, 3,     "equipment",           "equipment",     "equipment",           "equipment",    Equips,    equipmentText, true,      false,  equipmentSlots, noStatus,
         -1,          {EquipCASE, CaseTypeCode, CaseLocationsTypeCode, "a CASE slot"},   {"#1565c0", "#ffffff", "E"},  true},
    {ItemKind::Fixed,        ClassActuator,  0,     "actuator",            "actuators",     "actuators",           "actuator",     Acts,      actuatorText,  false,     false,  fixedSlots,     noStatus,
         ActXLEngine, {ActXLEngine, HatchetTypeCode, -1, "an XL Engine slot"},           {"#616161", "#ffffff", "S"},  true},
    {ItemKind::NullSlot,     ClassNull,      4,     "empty or structural", "empty slots",   "empty or structural", "empty",        Nulls,     nullText,      false,     false,  oneSlot,        noStatus,
         -1,          NoFlag,                                                            {"#ffffff", "#000000", ""},   true},
    {ItemKind::Continuation, ClassContinue,  5,     "continuation",        "continuations", "continuations",       "continuation", Continues, continueText,  true,      true,   oneSlot,        noStatus,
         -1,          NoFlag,                                                            {"#8e24aa", "#ffffff", "+"},  false},
};
static_assert(Kinds[static_cast<int>(ItemKind::Continuation) - 1].kind == ItemKind::Continuation);

// The index of a kind's row in Kinds (and of its registry list); None has none.
constexpr int kindIndex(ItemKind kind) { return static_cast<int>(kind) - 1; }

// The kind placed `place`-th in a slot list (0 first); nullptr past the last.
constexpr const KindRow *kindAt(int place) {
    for (const KindRow &k : Kinds)
        if (k.place == place) return &k;
    return nullptr;
}

// Every kind in the ItemKind order of the rows, each place taken once.
constexpr bool kindsInOrder() {
    for (int i = 0; i < NumKinds; ++i) {
        int holders = 0;
        for (const KindRow &k : Kinds) holders += k.place == i ? 1 : 0;
        if (kindIndex(Kinds[i].kind) != i || holders != 1) return false;
    }
    return true;
}
static_assert(kindsInOrder(), "rows in ItemKind order, places 0 to NumKinds - 1");

// One more than the largest class number.
constexpr int ClassLimit = [] {
    int most = 0;
    for (const KindRow &k : Kinds) most = k.cls > most ? k.cls : most;
    return most + 1;
}();

// The largest table of any kind.
constexpr int MaxKindRows = [] {
    int most = 0;
    for (const KindRow &k : Kinds) most = k.rows > most ? k.rows : most;
    return most;
}();

// Every flag rule's row stands within its kind's table, with its codes, and
// so does every tons row.
constexpr bool flagsInRange() {
    for (const KindRow &k : Kinds)
        if (k.flag.row >= k.rows || (k.flag.row >= 0 && (k.flag.type < 0 || k.flag.slot == nullptr)) ||
            k.tonsRow >= k.rows)
            return false;
    return true;
}
static_assert(flagsInRange(), "flag and tons rows within their kind's table, a flag with its type code and slot");

// The row of a kind; nullptr for None.
constexpr const KindRow *kindRow(ItemKind kind) {
    return kind == ItemKind::None ? nullptr : &Kinds[static_cast<int>(kind) - 1];
}

// The row of a crit class; nullptr for a number that is no class.
constexpr const KindRow *classRow(int cls) {
    for (const KindRow &k : Kinds)
        if (k.cls == cls) return &k;
    return nullptr;
}

// What the status of a slot of crit class `cls` means, by its kind's status
// rule: the shots of the item, or its rear flag (-1, the byte 255, when
// rear-mounted). False for both when the class is no class.
constexpr bool statusIsShots(int cls) {
    const KindRow *k = classRow(cls);
    return k != nullptr && k->status == shots;
}
constexpr bool statusIsRearFlag(int cls) {
    const KindRow *k = classRow(cls);
    return k != nullptr && k->status == rearFlag;
}

// The kind's name in messages: "weapon", "ammunition", ... "unrecognised".
constexpr const char *kindName(ItemKind kind) { return kind == ItemKind::None ? "unrecognised" : kindRow(kind)->name; }

// The bare catalogue text of row `row` of the table that crit class `cls`
// indexes; nullptr for an unknown class or a row outside the table.
constexpr const char *critText(int cls, int row) {
    const KindRow *k = classRow(cls);
    return k != nullptr && row >= 0 && row < k->rows ? k->text(row) : nullptr;
}

// The class numbers a slot may hold, as text: "0 to 4 or 6".
struct ClassNumbers {
    char text[64];
};
inline constexpr ClassNumbers ClassNumbersText = [] {
    ClassNumbers out{};
    bool is[ClassLimit + 1] = {};
    for (const KindRow &k : Kinds) is[k.cls] = true;
    int len = 0;
    auto put = [&](const char *t) {
        while (*t != 0) out.text[len++] = *t++;
    };
    auto number = [&](int v) {
        char digits[4] = {};
        int n = 0;
        do digits[n++] = static_cast<char>('0' + v % 10);
        while ((v /= 10) > 0);
        while (n > 0) out.text[len++] = digits[--n];
    };
    for (int c = 0; c < ClassLimit; ++c) {
        if (!is[c] || (c > 0 && is[c - 1])) continue;
        int last = c;
        while (is[last + 1]) ++last;
        if (len > 0) put(" or ");
        number(c);
        if (last > c) put(" to "), number(last);
    }
    return out;
}();
constexpr const char *classNumbersText() { return ClassNumbersText.text; }
