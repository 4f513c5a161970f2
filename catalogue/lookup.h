// Direct lookup of an item text in the catalogue: one compile-time hash index
// over every searched text tells, for each table, the first row that holds
// it. A critical line thus costs one hash and a probe or two instead of a
// walk over every table, and finds the same rows a walk would.
#pragma once

#include <cstdint>
#include <cstring>

#include "catalogue/catalogue.h"

// Where one text stands in each searched table: its first row there, or -1.
struct TextRows {
    int8_t weap, shortWeap, cont, ammo, shortAmmo, equipment, shortEquipment, actuator, null;
};

constexpr uint32_t hashText(const char *text, int *len) {
    uint32_t h = 2166136261u;  // FNV-1a
    int n = 0;
    for (; text[n] != 0; ++n) h = (h ^ static_cast<unsigned char>(text[n])) * 16777619u;
    *len = n;
    return h;
}

constexpr int MaxTexts = 256;    // distinct texts the index can hold
constexpr int IndexSlots = 512;  // open-addressed slots, at least half free

struct CatalogueIndex {
    int n;
    const char *text[MaxTexts];
    uint32_t hash[MaxTexts];
    TextRows rows[MaxTexts];
    int16_t slot[IndexSlots];  // entry + 1, 0 for an empty slot
};

// Enters row `row` of a table as the first row of its text there, unless the
// text already has an earlier one.
constexpr void enterText(CatalogueIndex &index, const char *text, int8_t TextRows::*table, int row) {
    int len = 0;
    uint32_t hash = hashText(text, &len);
    uint32_t at = hash % IndexSlots;
    while (index.slot[at] != 0) {
        int entry = index.slot[at] - 1;
        if (index.hash[entry] == hash && sameText(index.text[entry], text)) {
            if (index.rows[entry].*table < 0) index.rows[entry].*table = static_cast<int8_t>(row);
            return;
        }
        at = (at + 1) % IndexSlots;
    }
    int entry = index.n++;
    index.text[entry] = text;
    index.hash[entry] = hash;
    index.rows[entry] = TextRows{-1, -1, -1, -1, -1, -1, -1, -1, -1};
    index.rows[entry].*table = static_cast<int8_t>(row);
    index.slot[at] = static_cast<int16_t>(entry + 1);
}

template <int N, int W>
constexpr void enterTable(CatalogueIndex &index, const TextColumn<N, W> &column, int8_t TextRows::*table) {
    for (int row = 0; row < N; ++row) enterText(index, column[row], table, row);
}

inline constexpr CatalogueIndex Index = [] {
    CatalogueIndex index{};
    enterTable(index, Weap, &TextRows::weap);
    enterTable(index, ShortWeap, &TextRows::shortWeap);
    enterTable(index, Continue, &TextRows::cont);
    enterTable(index, Ammo, &TextRows::ammo);
    enterTable(index, ShortAmmo, &TextRows::shortAmmo);
    enterTable(index, Equipment, &TextRows::equipment);
    enterTable(index, ShortEquipment, &TextRows::shortEquipment);
    enterTable(index, Actuator, &TextRows::actuator);
    enterTable(index, Null, &TextRows::null);
    return index;
}();
static_assert(2 * Index.n <= IndexSlots && Index.n <= MaxTexts, "the index keeps at least half of its slots free");

// The rows of `text` in every searched table; all -1 for a text none holds.
inline const TextRows &lookUp(const char *text) {
    static constexpr TextRows None = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    int len = 0;
    uint32_t hash = hashText(text, &len);
    if (len > PaddedLen) return None;
    for (uint32_t at = hash % IndexSlots; Index.slot[at] != 0; at = (at + 1) % IndexSlots) {
        int entry = Index.slot[at] - 1;
        if (Index.hash[entry] == hash && memcmp(Index.text[entry], text, static_cast<size_t>(len) + 1) == 0)
            return Index.rows[entry];
    }
    return None;
}
