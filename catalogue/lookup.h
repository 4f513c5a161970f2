// Direct lookup of an item text in a catalogue table: each table gets a
// compile-time hash index, so finding the first row that holds a text costs
// one hash of the text and a probe or two, whatever the table's length.
#pragma once

#include <cstdint>
#include <cstring>

#include "catalogue/catalogue.h"

// An item text with its length and hash, computed once and used for every
// table that the text is looked up in.
struct TextKey {
    const char *text;
    int len;
    uint32_t hash;
};

constexpr uint32_t hashText(const char *text, int *len) {
    uint32_t h = 2166136261u;  // FNV-1a
    int n = 0;
    for (; text[n] != 0; ++n) h = (h ^ static_cast<unsigned char>(text[n])) * 16777619u;
    *len = n;
    return h;
}

inline TextKey makeKey(const char *text) {
    TextKey key{text, 0, 0};
    key.hash = hashText(text, &key.len);
    return key;
}

// Open-addressed index of one table: slot values are row + 1, 0 is empty;
// each slot also keeps its text's hash, so a probe compares texts only when
// the hashes agree.
// Rows are entered in order and a text already present keeps its first row,
// so a lookup gives the same row as a walk from row 0 upward.
constexpr int IndexSlots = 128;
template <int N, int W>
struct TextIndex {
    const TextColumn<N, W> *table;
    int8_t slot[IndexSlots];
    uint32_t hash[IndexSlots];
};

template <int N, int W>
constexpr TextIndex<N, W> makeIndex(const TextColumn<N, W> &table) {
    static_assert(2 * N <= IndexSlots, "the index keeps at least half of its slots free");
    TextIndex<N, W> index{&table, {}, {}};
    for (int row = 0; row < N; ++row) {
        int len = 0;
        uint32_t hash = hashText(table[row], &len);
        uint32_t at = hash % IndexSlots;
        bool present = false;
        while (index.slot[at] != 0 && !present) {
            present = sameText(table[index.slot[at] - 1], table[row]);
            at = (at + 1) % IndexSlots;
        }
        if (!present) {
            index.slot[at] = static_cast<int8_t>(row + 1);
            index.hash[at] = hash;
        }
    }
    return index;
}

// First row of the indexed table whose text equals the key's, or -1.
template <int N, int W>
int findRow(const TextIndex<N, W> &index, const TextKey &key) {
    if (key.len > W) return -1;
    for (uint32_t at = key.hash % IndexSlots; index.slot[at] != 0; at = (at + 1) % IndexSlots) {
        if (index.hash[at] != key.hash) continue;
        const char *text = (*index.table)[index.slot[at] - 1];
        if (memcmp(text, key.text, static_cast<size_t>(key.len) + 1) == 0) return index.slot[at] - 1;
    }
    return -1;
}

inline constexpr auto WeapIndex = makeIndex(Weap);
inline constexpr auto ShortWeapIndex = makeIndex(ShortWeap);
inline constexpr auto ContinueIndex = makeIndex(Continue);
inline constexpr auto AmmoIndex = makeIndex(Ammo);
inline constexpr auto ShortAmmoIndex = makeIndex(ShortAmmo);
inline constexpr auto EquipmentIndex = makeIndex(Equipment);
inline constexpr auto ShortEquipmentIndex = makeIndex(ShortEquipment);
inline constexpr auto ActuatorIndex = makeIndex(Actuator);
inline constexpr auto NullIndex = makeIndex(Null);
