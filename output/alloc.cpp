// Slot allocation and weapon list.
#include "output/alloc.h"

#include <cstdio>

#include "catalogue/catalogue.h"
#include "base/console.h"
#include "record/mech.h"
#include "record/registry.h"

namespace {

// Takes the next slot of `loc` for an entry, or gives nullptr (with a warning)
// when the entry has no place in the record.
MechCriticals *takeSlot(int loc, int cls, int row) {
    if (loc < 0 || loc >= NumLocations) {
        report("'%s' has no location code; not placed", critText(cls, row));
        return nullptr;
    }
    if (Mech.CritSlot[loc] >= MaxSlots) {
        report("%s already holds %d slots; '%s' not placed", locationCode(loc), MaxSlots, critText(cls, row));
        return nullptr;
    }
    return &Mech.Crit[loc][Mech.CritSlot[loc]++];
}

// Places entry `entry` of the kind `kind`'s list, or marks it in `marks`
// (when given) as one that found no place.
void place(Placement *marks, ItemKind kind, int entry, int loc, CritClass cls, int row, int size, int status) {
    MechCriticals *slot = takeSlot(loc, cls, row);
    if (slot == nullptr) {
        if (marks != nullptr) marks->missed[static_cast<int>(kind) - 1][entry] = true;
        return;
    }
    // Every field is a byte in the file: the low 8 bits of the value.
    slot->Class = cls;
    slot->Type = static_cast<int8_t>(row);
    slot->Size = static_cast<int8_t>(size);
    slot->Status = static_cast<int8_t>(status);
}

}  // namespace

int16_t xlEngineSlots(int16_t tons) {
    // Slots by tonnage, in 16-bit arithmetic as the record holds it.
    return static_cast<int16_t>(static_cast<int16_t>(tons + 10) / 15);
}

int16_t heatSinkSlots(int16_t heatSinkType) { return heatSinkType == 1 ? 3 : 1; }

int allocCrits(Placement *placement) {
    const ItemRegistry &r = Registry;
    if (placement != nullptr) *placement = Placement{};
    for (int loc = 0; loc < NumLocations; ++loc) Mech.CritSlot[loc] = 0;

    for (int i = 1; i <= r.Actuators; ++i) {
        int row = r.Actdex[i], size = 1;
        if (row == ActXLEngine) {
            size = xlEngineSlots(Mech.Tons);
            Mech.HatchetType = 1;
        }
        place(placement, ItemKind::Fixed, i, r.Actloc[i], ClassActuator, row, size, 0);
    }
    for (int i = 1; i <= r.Weapons; ++i)
        place(placement, ItemKind::Weapon, i, r.Weaploc[i], ClassWeapon, r.Weapdex[i], weapSize(r.Weapdex[i]), r.Weaprear[i]);
    for (int i = 1; i <= r.Ammunitions; ++i)
        place(placement, ItemKind::Ammunition, i, r.Ammoloc[i], ClassAmmo, r.Ammodex[i], 1, ammoState(r.Ammodex[i]));
    for (int i = 1; i <= r.Equipments; ++i) {
        int row = r.Equipdex[i], loc = r.Equiploc[i];
        int size = row == EquipHeatSink ? heatSinkSlots(Mech.HeatSinkType) : 1;
        if (row == EquipCASE) {
            Mech.CaseType = 1;
            // A sum, not a bit-or: every CASE adds its location's value again.
            if (loc >= 0) Mech.CaseLoc = static_cast<int16_t>(Mech.CaseLoc + (1 << loc));
        }
        place(placement, ItemKind::Gear, i, loc, ClassEquipment, row, size, 0);
    }
    for (int i = 1; i <= r.NullSlots; ++i) place(placement, ItemKind::NullSlot, i, r.Nullloc[i], ClassNull, r.Nulldex[i], 1, 0);
    for (int i = 1; i <= r.Conts; ++i) place(placement, ItemKind::Continuation, i, r.Contloc[i], ClassContinue, r.Contdex[i], 1, 0);
    return 0;
}

int genWeaponTable() {
    const ItemRegistry &r = Registry;
    int16_t n = 0;
    for (int i = 1; i <= r.Weapons; ++i) {
        if (n == MaxWeapons) {
            report("more than %d weapons; '%s' not listed", MaxWeapons, ShortWeap[r.Weapdex[i]]);
            continue;
        }
        WeaponData &w = Mech.Weapon[n];
        w.Type = static_cast<int8_t>(r.Weapdex[i]);
        // A rear flag of -1 adds 7: the rear armour entries of the torso.
        w.Loc = static_cast<int16_t>(r.Weaploc[i] - 7 * r.Weaprear[i]);
        consoleLine("%d : T %d  L %d \n", n, w.Type, w.Loc);
        ++n;
    }
    Mech.Weapons = n;
    return 0;
}
