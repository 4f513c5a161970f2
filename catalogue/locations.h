// The eight body locations: their order in the record and the mech file,
// their two-letter sheet codes, their slots and their rear armour. Every
// program reads this one table.
#pragma once

#include <cstdint>

// Location index: the order of the slot lists and of armour entries 0..7.
enum Location : int16_t { HD = 0, CT, RT, LT, RA, LA, RL, LL, NumLocations };

// Armour entries 8..10 are the rear armour of the three torso locations,
// numbered location + 7 so a rear-mounted weapon can share the numbers.
enum RearArmour : int16_t { CTr = 8, RTr = 9, LTr = 10, NumArmour = 11 };

struct LocationRow {
    const char *code;     // on the sheet's critical lines
    const char *rearCode; // of its rear armour entry, or nullptr
    int8_t slots;         // critical slots a design tool shows for it
};

inline constexpr LocationRow Locations[NumLocations] = {
    //  code  rear    slots
    {"HD", nullptr,  6},  // HD
    {"CT", "CTr",   12},  // CT
    {"RT", "RTr",   12},  // RT
    {"LT", "LTr",   12},  // LT
    {"RA", nullptr, 12},  // RA
    {"LA", nullptr, 12},  // LA
    {"RL", nullptr,  6},  // RL
    {"LL", nullptr,  6},  // LL
};

// Two-letter sheet code of a location index, or "--" for -1 and anything else.
constexpr const char *locationCode(int loc) { return loc >= 0 && loc < NumLocations ? Locations[loc].code : "--"; }

// Code of armour entry `i` (0..10): the location's code, or its rear code
// for the rear entries 8..10.
constexpr const char *armourCode(int i) {
    return i < NumLocations ? locationCode(i) : i < NumArmour ? Locations[i - 7].rearCode : "--";
}
static_assert(armourCode(CTr)[0] == 'C' && armourCode(LTr)[0] == 'L' && armourCode(RTr)[2] == 'r');

// Location index of a two-letter sheet code, or -1.
constexpr int16_t locationOf(char first, char second) {
    for (int16_t loc = 0; loc < NumLocations; ++loc)
        if (first == Locations[loc].code[0] && second == Locations[loc].code[1]) return loc;
    return -1;
}
