// Slot allocation and the weapon list: turning the item registry into the
// per-location slot lists and the weapon list of the mech record.
#pragma once

#include <cstdint>

#include "catalogue/kinds.h"
#include "record/mech.h"
#include "record/registry.h"

// The registry entries that found no place, for callers that report them:
// missed[kindIndex(kind)][i] for entry i of a kind's list.
struct Placement {
    bool missed[NumKinds][RegistrySize];
};

// Places every entry of `registry`, kind by kind in the kinds' slot order
// (actuators, weapons, ammunition, equipment, null entries, continuations),
// with the size and status its kind gives, into the slot list of its
// location of `mech`, and sets its HatchetType, CaseType and CaseLoc on the
// way. An entry without a place (location -1, a full location) is skipped with
// a warning; its effect on those three fields still applies, and when
// `placement` is given the entry is marked there; `quiet` leaves out those
// warnings (for input that is no sheet, of which one line says what it is).
// Returns 0.
int allocCrits(rMech *mech, const ItemRegistry &registry, Placement *placement = nullptr, bool quiet = false);

// Fills mech->Weapon and mech->Weapons from the registry's weapons, in sheet
// order, printing one line per weapon. A weapon after the fortieth is not
// listed, with a warning. Returns 0.
int genWeaponTable(rMech *mech, const ItemRegistry &registry);
