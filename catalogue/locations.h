// The eight body locations: their order in the record and the mech file,
// their two-letter sheet codes, their slots and their rear armour. Every
// program reads this one table.
#pragma once

#include <cstdint>

// Location index: the order of the slot lists and of armour entries 0..7.
enum Location : int16_t { HD = 0, CT, RT, LT, RA, LA, RL, LL, NumLocations };

// Armour entries 8..10 are the rear armour of the three torso locations,
// numbered location + RearOffset, so a rear-mounted weapon's place in the
// weapon list can share the numbers.
constexpr int RearOffset = 7;
enum RearArmour : int16_t { CTr = CT + RearOffset, RTr = RT + RearOffset, LTr = LT + RearOffset, NumArmour = 11 };
static_assert(int{CTr} == int{NumLocations} && LTr + 1 == NumArmour, "the rear entries follow the eight locations");

struct LocationRow {
    const char *code;     // on the sheet's critical lines
    const char *rearCode; // of its rear armour entry, or nullptr
    int8_t slots;         // critical slots a design tool shows for it
    const char *name;     // for people
};

inline constexpr LocationRow Locations[NumLocations] = {
    //  code  rear    slots  name
    {"HD", nullptr,  6, "Head"},          // HD
    {"CT", "CTr",   12, "Centre torso"},  // CT
    {"RT", "RTr",   12, "Right torso"},   // RT
    {"LT", "LTr",   12, "Left torso"},    // LT
    {"RA", nullptr, 12, "Right arm"},     // RA
    {"LA", nullptr, 12, "Left arm"},      // LA
    {"RL", nullptr,  6, "Right leg"},     // RL
    {"LL", nullptr,  6, "Left leg"},      // LL
};

// Two-letter sheet code of a location index, or "--" for -1 and anything else.
constexpr const char *locationCode(int loc) { return loc >= 0 && loc < NumLocations ? Locations[loc].code : "--"; }
constexpr int LocationCodeLen = 2;
constexpr bool locationCodesHaveTwoLetters() {
    for (const LocationRow &row : Locations)
        if (row.code[0] == 0 || row.code[1] == 0 || row.code[LocationCodeLen] != 0) return false;
    return true;
}
static_assert(locationCodesHaveTwoLetters(), "a printer copies a location code at its fixed length");

// Code of armour entry `i` (0..10): the location's code, or its rear code
// for the rear entries 8..10.
constexpr const char *armourCode(int i) {
    return i < NumLocations ? locationCode(i) : i < NumArmour ? Locations[i - RearOffset].rearCode : "--";
}
static_assert(armourCode(CTr)[0] == 'C' && armourCode(LTr)[0] == 'L' && armourCode(RTr)[2] == 'r');

// A location has a rear code exactly when its rear armour entry exists.
constexpr bool rearCodesMatch() {
    for (int loc = 0; loc < NumLocations; ++loc)
        if ((Locations[loc].rearCode != nullptr) != (loc + RearOffset >= NumLocations && loc + RearOffset < NumArmour))
            return false;
    return true;
}
static_assert(rearCodesMatch(), "a rear code for each rear armour entry, and none without one");

// Location index of a two-letter sheet code, or -1.
constexpr int16_t locationOf(char first, char second) {
    for (int16_t loc = 0; loc < NumLocations; ++loc)
        if (first == Locations[loc].code[0] && second == Locations[loc].code[1]) return loc;
    return -1;
}
