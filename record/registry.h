// The item registry: what the classifier found on the sheet's critical lines,
// one list per item kind of (catalogue row, location) pairs, numbered from 1
// in sheet order. The classifier fills it and allocation reads it. Data only.
#pragma once

#include <cstdint>

#include "catalogue/kinds.h"

constexpr int RegistrySize = 78;  // entries 1..77 are used; entry 0 never is

// The entries of one kind.
struct RegistryList {
    int16_t count;
    int16_t row[RegistrySize];   // catalogue row
    int16_t loc[RegistrySize];   // location index, or -1
    int16_t rear[RegistrySize];  // 0 forward, -1 found by the rear search
};

struct ItemRegistry {
    RegistryList list[NumKinds];  // indexed by kindIndex, in the order of Kinds
};

// The list of one kind (not None).
inline RegistryList &listOf(ItemRegistry &r, ItemKind kind) { return r.list[kindIndex(kind)]; }
inline const RegistryList &listOf(const ItemRegistry &r, ItemKind kind) { return r.list[kindIndex(kind)]; }
