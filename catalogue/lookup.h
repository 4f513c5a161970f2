// The classifier's search: the ordered steps that look a critical line's
// item text up in the catalogue, and their direct lookup. One compile-time
// hash index over every searched text tells, for each step, the first row of
// its table that holds the text, so a critical line costs one hash and a
// probe or two instead of a walk over every table, and finds the same rows a
// walk would.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/bytes.h"
#include "catalogue/catalogue.h"
#include "catalogue/kinds.h"

// One step of the search. The first step, in this order, whose table holds
// the text decides what the line becomes. Steps marked `numbered` are taken
// only for a line with a non-zero item number: item number 0 marks a slot
// that only an actuator or a null entry may fill.
struct SearchStep {
    const char *name;                    // the table searched, for tests and tools
    ItemKind kind;                       // what a match becomes
    const char (*texts)[PaddedLen + 1];  // the table's rows; nullptr for the rear search
    int16_t rows;
    bool numbered;
    bool rear;                           // the rear search, which has no table
    int8_t result;                       // readCrit's result for a match
};

inline constexpr SearchStep SearchSteps[] = {
    //  table             kind                    texts               rows       numbered rear  result
    {"Weap",           ItemKind::Weapon,       Weap.row,           Weaps,     true,  false, 1},
    {"ShortWeap",      ItemKind::Weapon,       ShortWeap.row,      Weaps,     true,  false, 2},
    {"Continue",       ItemKind::Continuation, Continue.row,       Continues, true,  false, 2},
    // The one marked step: a "(R) " line's rear forms (RearWeap, RearText),
    // each row up to the match printing a trace line.
    {"rear search",    ItemKind::Weapon,       nullptr,            Weaps,     true,  true,  0},
    {"Ammo",           ItemKind::Ammunition,   Ammo.row,           Ammos,     true,  false, 0},
    {"ShortAmmo",      ItemKind::Ammunition,   ShortAmmo.row,      Ammos,     true,  false, 0},
    {"Equipment",      ItemKind::Gear,         Equipment.row,      Equips,    true,  false, 0},
    {"ShortEquipment", ItemKind::Gear,         ShortEquipment.row, Equips,    true,  false, 0},
    {"Actuator",       ItemKind::Fixed,        Actuator.row,       Acts,      false, false, 0},
    {"Null",           ItemKind::NullSlot,     Null.row,           Nulls,     false, false, 0},
};
constexpr int NumSteps = sizeof SearchSteps / sizeof SearchSteps[0];
constexpr bool isRearStep(const SearchStep &step) { return step.rear; }

// Where one text stands in each step's table: its first row there, or -1.
// For the rear search it is the first row whose RearWeap or RearText form is
// the text; the search takes it only for a text bearing the "(R) " mark.
struct TextRows {
    int8_t row[NumSteps];
    uint16_t held;  // bit i set when step i's table holds the text
};
static_assert(NumSteps <= 16, "a step is one bit of TextRows::held");

// The steps that a line with item number 0 may take, and the rear search, as bits.
constexpr uint16_t stepBits(bool (*pick)(const SearchStep &)) {
    uint16_t bits = 0;
    for (int i = 0; i < NumSteps; ++i)
        if (pick(SearchSteps[i])) bits = static_cast<uint16_t>(bits | 1u << i);
    return bits;
}
constexpr uint16_t UnnumberedSteps = stepBits([](const SearchStep &s) { return !s.numbered; });
constexpr uint16_t RearStep = stepBits(isRearStep);

// Up to eight bytes of `text` from `from` as one number, the first lowest.
constexpr uint64_t byteAt(const char *text, int at, int shift) {
    return static_cast<uint64_t>(static_cast<unsigned char>(text[at])) << shift;
}
constexpr uint64_t bytesAt(const char *text, int from, int n) {
    if (n == 8) {
        // Written out, so that the compiler reads the eight bytes at once.
        return byteAt(text, from, 0) | byteAt(text, from + 1, 8) | byteAt(text, from + 2, 16) |
               byteAt(text, from + 3, 24) | byteAt(text, from + 4, 32) | byteAt(text, from + 5, 40) |
               byteAt(text, from + 6, 48) | byteAt(text, from + 7, 56);
    }
    uint64_t w = 0;
    for (int i = 0; i < n; ++i) w |= byteAt(text, from + i, 8 * i);
    return w;
}

// A text's hash from its length, its first eight bytes and its last eight,
// which tell the catalogue's texts apart nearly always (an equal hash only
// costs a comparison more).
constexpr uint32_t mixHash(uint64_t head, uint64_t tail, int len) {
    uint64_t h = (head * 0x9E3779B97F4A7C15ull ^ tail) * 0xC2B2AE3D27D4EB4Full ^ static_cast<uint64_t>(len);
    h ^= h >> 29;
    return static_cast<uint32_t>(h ^ h >> 32);
}
constexpr uint32_t hashText(const char *text, int len) {
    uint64_t head = len >= 8 ? bytesAt(text, 0, 8) : bytesAt(text, 0, len);
    uint64_t tail = len >= 16 ? bytesAt(text, len - 8, 8) : len > 8 ? bytesAt(text, 8, len - 8) : 0;
    return mixHash(head, tail, len);
}

constexpr int MaxTexts = 512;     // distinct texts the index can hold
constexpr int IndexSlots = 1024;  // open-addressed slots, at least half free

struct CatalogueIndex {
    int n;
    const char *text[MaxTexts];
    uint8_t len[MaxTexts];  // each text's length, so that no comparison reads past a shorter one
    uint32_t hash[MaxTexts];
    TextRows rows[MaxTexts];
    int16_t slot[IndexSlots];  // entry + 1, 0 for an empty slot
};

// Enters row `row` of step `step`'s table as the first row of its text there,
// unless the text already has an earlier one.
constexpr void enterText(CatalogueIndex &index, const char *text, int step, int row) {
    const int len = textLength(text);
    const uint32_t hash = hashText(text, len);
    uint32_t at = hash % IndexSlots;
    while (index.slot[at] != 0) {
        int entry = index.slot[at] - 1;
        if (index.hash[entry] == hash && sameText(index.text[entry], text)) {
            if (index.rows[entry].row[step] < 0) index.rows[entry].row[step] = static_cast<int8_t>(row);
            index.rows[entry].held = static_cast<uint16_t>(index.rows[entry].held | 1u << step);
            return;
        }
        at = (at + 1) % IndexSlots;
    }
    int entry = index.n++;
    index.text[entry] = text;
    index.len[entry] = static_cast<uint8_t>(len);
    index.hash[entry] = hash;
    for (int8_t &r : index.rows[entry].row) r = -1;
    index.rows[entry].row[step] = static_cast<int8_t>(row);
    index.rows[entry].held = static_cast<uint16_t>(1u << step);
    index.slot[at] = static_cast<int16_t>(entry + 1);
}

inline constexpr CatalogueIndex Index = [] {
    CatalogueIndex index{};
    for (int step = 0; step < NumSteps; ++step) {
        for (int row = 0; row < SearchSteps[step].rows; ++row) {
            if (!isRearStep(SearchSteps[step])) {
                enterText(index, SearchSteps[step].texts[row], step, row);
                continue;
            }
            // Both rear forms of a row before the next row's, so the first
            // row matching either form is the one kept.
            enterText(index, RearWeap[row], step, row);
            enterText(index, RearText[row], step, row);
        }
    }
    return index;
}();
static_assert(2 * Index.n <= IndexSlots && Index.n <= MaxTexts, "the index keeps at least half of its slots free");

inline constexpr TextRows NoRows = [] {
    TextRows none{};
    for (int8_t &r : none.row) r = -1;
    return none;
}();

// hashText of a text at run time: where bytes are kept lowest first, the
// eight bytes at each end are read at once, never past the text's end.
inline uint32_t hashTextNow(const char *text, int len) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (len >= 8) {
        const uint64_t head = loadWord<uint64_t>(text), last = loadWord<uint64_t>(text + len - 8);
        // Past 8 bytes and short of 16, the tail is the bytes from the ninth
        // on: the last eight bytes with those before the ninth shifted out.
        const uint64_t tail = len >= 16 ? last : len > 8 ? last >> 8 * (16 - len) : 0;
        return mixHash(head, tail, len);
    }
#endif
    return hashText(text, len);
}

// The rows of `text`, which ends after `textLen` characters, in every
// searched table; all -1 for a text none holds.
inline const TextRows &lookUp(const char *text, size_t textLen) {
    if (textLen > RearTextLen) return NoRows;
    const int len = static_cast<int>(textLen);
    const uint32_t hash = hashTextNow(text, len);
    for (uint32_t at = hash % IndexSlots; Index.slot[at] != 0; at = (at + 1) % IndexSlots) {
        int entry = Index.slot[at] - 1;
        if (Index.hash[entry] == hash && Index.len[entry] == len &&
            sameBytes(Index.text[entry], text, static_cast<size_t>(len) + 1))
            return Index.rows[entry];
    }
    return NoRows;
}

inline const TextRows &lookUp(const char *text) { return lookUp(text, strlen(text)); }
