// The critical line classifier and the item registry it fills: one list per
// item kind of (catalogue row, location) pairs, numbered from 1 in sheet order.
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

// What a critical line became, for callers that want to know (readCrit's
// result only tells which weapon form matched).
struct Classified {
    ItemKind kind;
    int16_t row;       // catalogue row, or -1
    int16_t loc;       // location index 0..7, or -1
    bool rear;         // found by the rear search
    int16_t number;    // item number of columns 0..2
    bool registered;   // false when the kind's list was already full
};

// True when `text` is the text of a weapon (padded, bare or rear), of
// ammunition, equipment or a continuation row: the items whose further slots
// a sheet marks with item number 0.
bool isItemText(const char *text);

// Classifies one critical line (columns 0..2 item number, 3..4 location code,
// 7 on the item text) against the catalogue and registers the first match.
// Prints the continuation line and the rear search's trace and confirmation
// lines. Leaves only the item text in `line`. Returns 1 for a weapon found by
// its padded text, 2 for one found by its bare text or a continuation, else 0.
// When `what` is given it receives the outcome.
int16_t readCrit(char *line, Classified *what = nullptr);
