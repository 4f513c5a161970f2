// The item registry: what the classifier found on the sheet's critical lines,
// one list per item kind of (catalogue row, location) pairs, numbered from 1
// in sheet order. The classifier fills it and allocation reads it. Data only.
#pragma once

#include <cstdint>

#include "catalogue/kinds.h"

constexpr int RegistrySize = 78;  // entries 1..77 are used; entry 0 never is

struct ItemRegistry {
    int16_t Weapons, Ammunitions, Equipments, Actuators, NullSlots, Conts;
    int16_t Weapdex[RegistrySize], Weaploc[RegistrySize];
    int16_t Weaprear[RegistrySize];  // 0 forward, -1 found by the rear search
    int16_t Ammodex[RegistrySize], Ammoloc[RegistrySize];
    int16_t Equipdex[RegistrySize], Equiploc[RegistrySize];
    int16_t Actdex[RegistrySize], Actloc[RegistrySize];
    int16_t Nulldex[RegistrySize], Nullloc[RegistrySize];
    int16_t Contdex[RegistrySize], Contloc[RegistrySize];
};

// The process-wide registry; empty at start.
extern ItemRegistry Registry;

// The registry's lists of one kind: its counter and its row and location lists.
struct RegistryList {
    int16_t ItemRegistry::*count;
    int16_t (ItemRegistry::*dex)[RegistrySize];
    int16_t (ItemRegistry::*loc)[RegistrySize];
};
// In ItemKind order, as the kind table: entry kind - 1 is a kind's lists.
inline constexpr RegistryList RegistryLists[NumKinds] = {
    {&ItemRegistry::Weapons, &ItemRegistry::Weapdex, &ItemRegistry::Weaploc},
    {&ItemRegistry::Ammunitions, &ItemRegistry::Ammodex, &ItemRegistry::Ammoloc},
    {&ItemRegistry::Equipments, &ItemRegistry::Equipdex, &ItemRegistry::Equiploc},
    {&ItemRegistry::Actuators, &ItemRegistry::Actdex, &ItemRegistry::Actloc},
    {&ItemRegistry::NullSlots, &ItemRegistry::Nulldex, &ItemRegistry::Nullloc},
    {&ItemRegistry::Conts, &ItemRegistry::Contdex, &ItemRegistry::Contloc},
};

