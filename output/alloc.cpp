// Slot allocation and weapon list.
#include "output/alloc.h"

#include <cstdio>

#include "catalogue/catalogue.h"
#include "base/console.h"
#include "base/formatter.h"
#include "output/format.h"
#include "record/mech.h"
#include "record/registry.h"

namespace {

// Takes the next slot of `loc` for an entry, or gives nullptr (with a warning)
// when the entry has no place in the record (no warning when `quiet`).
MechCriticals *takeSlot(rMech *mech, int loc, int cls, int row, bool quiet) {
    if (loc < 0 || loc >= NumLocations) {
        if (!quiet) report("'%s' has no location code; not placed", critText(cls, row));
        return nullptr;
    }
    if (mech->CritSlot[loc] >= MaxSlots) {
        if (!quiet) report("%s already holds %d slots; '%s' not placed", locationCode(loc), MaxSlots, critText(cls, row));
        return nullptr;
    }
    return &mech->Crit[loc][mech->CritSlot[loc]++];
}

// Places entry `entry` of the kind `kind`'s list, or marks it in `marks`
// (when given) as one that found no place.
void place(rMech *mech, Placement *marks, ItemKind kind, int entry, int loc, CritClass cls, int row, int size,
           int status, bool quiet) {
    MechCriticals *slot = takeSlot(mech, loc, cls, row, quiet);
    if (slot == nullptr) {
        if (marks != nullptr) marks->missed[kindIndex(kind)][entry] = true;
        return;
    }
    // Every field is a byte in the file: the low 8 bits of the value.
    slot->Class = cls;
    slot->Type = static_cast<int8_t>(row);
    slot->Size = static_cast<int8_t>(size);
    slot->Status = static_cast<int8_t>(status);
}

// The record flag that its kind's flag row sets wherever it stands, placed
// or not (for the XL Engine the hatchet type, for the CASE its type and
// locations).
void setFlag(rMech *mech, const FlagRule &flag, int row, int loc) {
    if (flag.row < 0 || row != flag.row) return;
    mech->*TypeFields[flag.type].field = 1;
    if (flag.sum < 0 || loc < 0) return;
    // A sum, not a bit-or: every such line adds its location's value again.
    int16_t &sum = mech->*TypeFields[flag.sum].field;
    sum = static_cast<int16_t>(sum + (1 << loc));
}

}  // namespace

int allocCrits(rMech *mech, const ItemRegistry &registry, Placement *placement, bool quiet) {
    if (placement != nullptr) *placement = Placement{};
    for (int loc = 0; loc < NumLocations; ++loc) mech->CritSlot[loc] = 0;
    const SlotFacts facts = {mech->Tons, mech->HeatSinkType};
    for (int at = 0; at < NumKinds; ++at) {
        const KindRow &kind = *kindAt(at);
        const RegistryList &list = listOf(registry, kind.kind);
        for (int i = 1; i <= list.count; ++i) {
            int row = list.row[i], loc = list.loc[i];
            setFlag(mech, kind.flag, row, loc);
            place(mech, placement, kind.kind, i, loc, kind.cls, row, kind.slots(row, facts),
                  kind.status(row, list.rear[i] != 0), quiet);
        }
    }
    return 0;
}

int genWeaponTable(rMech *mech, const ItemRegistry &registry) {
    const RegistryList &r = listOf(registry, ItemKind::Weapon);
    const bool shown = consoleShows();
    int16_t n = 0;
    for (int i = 1; i <= r.count; ++i) {
        if (n == MaxWeapons) {
            report("more than %d weapons; '%s' not listed", MaxWeapons, ShortWeap[r.row[i]]);
            continue;
        }
        WeaponData &w = mech->Weapon[n];
        w.Type = static_cast<int8_t>(r.row[i]);
        // A rear flag of -1 adds RearOffset: the rear armour entries of the torso.
        w.Loc = static_cast<int16_t>(r.loc[i] - RearOffset * r.rear[i]);
        // "n : T row  L loc ", a line at a time as the list is made.
        if (shown) {
            char line[48];
            char *at = putBytes(putDecimal(line, n), " : T ", 5);
            at = putBytes(putDecimal(at, w.Type), "  L ", 4);
            at = putBytes(putDecimal(at, w.Loc), " \n", 2);
            consoleWrite(line, static_cast<size_t>(at - line));
        }
        ++n;
    }
    mech->Weapons = n;
    return 0;
}
