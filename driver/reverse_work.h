// The reverse run's parts and the state they share, for its own files only:
// the lines each catalogue row gives (reverse_items.cpp), the field checks
// (reverse_fields.cpp), the weapon list match (reverse_weapons.cpp) and the
// line layout (reverse_lines.cpp); reverse.cpp runs them in order and prints
// the sheet through sheet/print.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "catalogue/kinds.h"
#include "driver/reverse.h"
#include "output/format.h"
#include "output/mecfile.h"
#include "record/mech.h"
#include "sheet/classifier.h"
#include "sheet/layout.h"

namespace reverse {

constexpr int TypeEngine = typeCode(&rMech::EngineType), TypeStructure = typeCode(&rMech::StructType),
              TypeArmour = typeCode(&rMech::ArmourType), TypeHeatSink = typeCode(&rMech::HeatSinkType);

// The place of a crit class's kind in a location's slot list, which
// allocation fills kind by kind.
inline int placeOf(int cls) { return classRow(cls)->place; }
inline const char *className(int cls) { return classRow(cls)->name; }

// The texts that give each catalogue row on a critical line.
struct ItemLine {
    const char *text;  // a numbered line with it registers the row; nullptr when none does
    const char *more;  // shown on the item's further slots with item number 0, registering nothing
    Classified got;    // what the line with the first candidate text became
};
struct ItemLines {
    ItemLine row[NumKinds][MaxKindRows][2];  // [kindIndex][row][rear]
};

// Fills `table` by running the classifier itself, on a registry of its own,
// with the console silent meanwhile (the rear search prints its trace).
void learnItemLines(ItemLines *table);

// The line of row `row` of `kind`, its rear form when `rear`.
inline const ItemLine &lineOf(const ItemLines &items, ItemKind kind, int row, bool rear = false) {
    return items.row[kindIndex(kind)][row][rear ? 1 : 0];
}

// The line of slot `s`.
inline const ItemLine &itemOf(const ItemLines &items, const MechSlot &s) {
    return lineOf(items, classRow(s.Class)->kind, s.Type, s.Class == ClassWeapon && s.Status == RearStatus);
}

// One critical line of the sheet.
struct Line {
    int loc;           // location index, or -1 for the code "--"
    int number;        // item number; 0 leaves the number field blank
    const char *text;  // item text; "" for a free slot
    int weapon;        // the weapon line this line shows (its own or a further slot), else -1
    int slot;          // the slot in loc's list that this numbered line gives, else -1
    bool dropped;      // the converter drops it: beyond the sheet's lines or its kind's registry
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
    int entry;     // the file's weapon list entry it gives, or -1 for none
    int block, at; // where its line stands among the blocks' lines
};

constexpr int MaxWeaponLines = MaxWeapons + NumLocations * MaxSlots;

struct Work {
    const MechFileView *v;
    MechSheet *result;
    ItemLines items;                     // the lines each catalogue row gives (learnItemLines)
    FileLayout layout;                   // where the file's parts stand
    size_t slotAt[NumLocations];         // offset of each location's count byte
    bool keep[NumLocations][MaxSlots];   // slots the sheet gives (all of them when exact)
    int16_t tons;                        // the record's tons: the file's byte, or more for the XL size
    int heatSinkType;
    int weaponOfSlot[NumLocations][MaxSlots];
    int nWeapons;
    WeaponLine weapon[MaxWeaponLines];
    int flagLines[NumKinds][NumLocations + 1];  // lines of each kind's flag row that take no slot, by
                                                // location (Tail: "--"): the CASE and XL Engine lines
    Block block[NumLocations + 1];
};

// Records one field that no sheet gives.
void problem(Work &w, size_t offset, const char *format, ...) __attribute__((format(printf, 3, 4)));

inline size_t slotOffset(const Work &w, int loc, int j) {
    return w.slotAt[loc] + 1 + SlotEntry * static_cast<size_t>(j);
}

// The field checks, in the order the run takes them. nameAndCode gives the
// code and name that the name line carries (what it cannot carry left out);
// checkSlots decides which slots a line gives (w.keep) and the tons; extras
// checks the type codes and finds the lines of the flag rows that take no
// slot (w.flagLines); droppedFlags checks what the lines the converter drops
// took with them, and armCodes, run after droppedLines, the arm codes
// against the slots whose lines the converter takes.
void nameAndCode(Work &w, std::string *code, std::string *name);
void checkSlots(Work &w);
void armCodes(Work &w);
void extras(Work &w);
void droppedFlags(Work &w, const Line *crit, int n);
void sortProblems(MechSheet &r);

// The weapon list matched against the weapon slots: w.weapon and w.weaponOfSlot.
void weapons(Work &w);

// The line of the row of `kind` that sets its record flag (KindRow::flag).
inline const char *flagLine(const ItemLines &items, const KindRow &kind) {
    return lineOf(items, kind.kind, kind.flag.row).text;
}

// The line of slot j of `loc`: for a weapon slot, the one of its weapon line,
// forward or rear-mounted as the list has it.
inline const ItemLine &slotLine(const Work &w, const ItemLines &items, int loc, int j) {
    const MechSlot &s = w.v->slot[loc][j];
    int e = s.Class == ClassWeapon ? w.weaponOfSlot[loc][j] : -1;
    return e >= 0 ? lineOf(items, ItemKind::Weapon, s.Type, w.weapon[e].rear) : itemOf(items, s);
}

// The lines of each location and of no location (w.block), then all of them
// in sheet order: their number.
void blocks(Work &w);
int criticalLines(Work &w, Line *out, int capacity);

// Every line a sheet would need, however many: what the blocks hold.
constexpr int MaxAllLines = (NumLocations + 1) * MaxBlockLines;

// The lines the converter drops, from all `n` critical lines in sheet order:
// those beyond the sheet's 78, which the sheet leaves out, and those beyond
// the 77 that a kind registers. Each slot and weapon list entry they would
// give is reported, and their slots are no longer kept (w.keep). Gives the
// number of lines the sheet holds, and marks each dropped line.
int droppedLines(Work &w, Line *crit, int n);

}  // namespace reverse
