// The mech file format, in one place: four sections, each ended by the byte
// 127, every number one byte (the low 8 bits of the record's value).
//
//   header   0, tech base, the file mark, name 0, code 0, type, tons, walk,
//            jump, heat sinks, left arm, right arm, 11 armour, 8 structure
//   types    the 16 type codes of TypeFields
//   weapons  count, then row and location of each weapon
//   slots    for each of the 8 locations: count, then class, row, size and
//            status of each slot
//
// The writer lays the file out from these facts; the reader walks it field by
// field with the same ones, and the tests hold one against the other.
#pragma once

#include <cstddef>
#include <cstdint>

#include "record/mech.h"

constexpr unsigned char SectionMarker = 127;

// What follows the tech base: "KOR0.1a", its 0 byte and three fixed bytes.
inline constexpr unsigned char FileMark[] = {'K', 'O', 'R', '0', '.', '1', 'a', 0, 0x31, 0x39, 0x41};
constexpr size_t FileMarkLen = sizeof FileMark;

constexpr size_t MaxTextLen = TextLen - 1;  // characters of the name and of the code
constexpr size_t HeaderFields = 7;          // type .. right arm
constexpr size_t WeaponEntry = 2;           // row, location
constexpr size_t SlotEntry = 4;             // class, row, size, status

// The type section, in file order: the record field of each code, its names
// in mecdump's text and JSON, and how its values 0 and 1 read for people (the
// last code is a sum, not a flag).
struct TypeField {
    int16_t rMech::*field;
    const char *name;
    const char *key;
    const char *zero, *one;
};
inline constexpr TypeField TypeFields[] = {
    //  record field          text name              JSON key                0           1
    {&rMech::EngineType,   "engine",              "engine",              "standard", "XL"},           //  0
    {&rMech::GyroType,     "gyro",                "gyro",                "standard", "special"},      //  1
    {&rMech::CockPitType,  "cockpit",             "cockpit",             "standard", "special"},      //  2
    {&rMech::SensorType,   "sensors",             "sensors",             "standard", "special"},      //  3
    {&rMech::MyomerType,   "myomer",              "myomer",              "standard", "special"},      //  4
    {&rMech::StructType,   "structure",           "structure",           "standard", "Endo Steel"},   //  5
    {&rMech::ArmourType,   "armour",              "armour",              "standard", "Ferro Fibre"},  //  6
    {&rMech::HeatSinkType, "heat sinks",          "heat_sinks",          "single",   "double"},       //  7
    {&rMech::NullSigType,  "null signature",      "null_signature",      "none",     "fitted"},       //  8
    {&rMech::HatchetType,  "hatchet",             "hatchet",             "not set",  "set"},          //  9
    {&rMech::BAPType,      "BAP",                 "bap",                 "none",     "fitted"},       // 10
    {&rMech::ECMType,      "ECM",                 "ecm",                 "none",     "fitted"},       // 11
    {&rMech::CompType,     "targeting computer",  "targeting_computer",  "none",     "fitted"},       // 12
    {&rMech::ARTType,      "Artemis",             "artemis",             "none",     "fitted"},       // 13
    {&rMech::CaseType,     "CASE",                "case",                "none",     "fitted"},       // 14
    {&rMech::CaseLoc,      "CASE locations",      "case_locations",      nullptr,    nullptr},        // 15
};
constexpr size_t TypeCodes = sizeof TypeFields / sizeof TypeFields[0];
static_assert(TypeCodes == 16);
constexpr int CaseLocationsCode = 15;  // the sum of 1 << location over CASE items

// Index of a record field in the type section, or -1.
constexpr int typeCode(int16_t rMech::*field) {
    for (size_t i = 0; i < TypeCodes; ++i)
        if (TypeFields[i].field == field) return static_cast<int>(i);
    return -1;
}
static_assert(typeCode(&rMech::CaseLoc) == CaseLocationsCode);

// The bytes of the record's -1: the slot status of a rear-mounted weapon and
// of ammunition without shots, and the place of a weapon list entry without
// a location.
constexpr unsigned char RearStatus = 255, NoShotsStatus = 255;
// A weapon list entry's location: the location index, the location +
// RearOffset for a rear-mounted weapon (up to LL + RearOffset), or none.
constexpr unsigned char NoWeaponLocation = 255;
constexpr int MaxWeaponLocation = LL + RearOffset;

// Where each part of a file stands, from its two text lengths and its counts.
struct FileLayout {
    size_t name, code, header, armour, structure;
    size_t marker[4];  // the four section markers
    size_t types, weapons, slots, size;
};

constexpr FileLayout layoutOf(size_t nameLen, size_t codeLen, size_t weapons, size_t slots) {
    FileLayout l{};
    l.name = 2 + FileMarkLen;
    l.code = l.name + nameLen + 1;
    l.header = l.code + codeLen + 1;
    l.armour = l.header + HeaderFields;
    l.structure = l.armour + NumArmour;
    l.marker[0] = l.structure + NumLocations;
    l.types = l.marker[0] + 1;
    l.marker[1] = l.types + TypeCodes;
    l.weapons = l.marker[1] + 1;  // the count, then the entries
    l.marker[2] = l.weapons + 1 + WeaponEntry * weapons;
    l.slots = l.marker[2] + 1;  // eight counts, each followed by its entries
    l.marker[3] = l.slots + NumLocations + SlotEntry * slots;
    l.size = l.marker[3] + 1;
    return l;
}
static_assert(layoutOf(0, 0, 0, 0).size == 70, "a file is 70 + name + code + 2W + 4S bytes");
static_assert(layoutOf(5, 4, 0, 0).marker[0] == 15 + 5 + 4 + 26);

// The largest file: both texts at 39 characters, 40 weapons, 12 slots a location.
constexpr size_t MaxMechFile = layoutOf(MaxTextLen, MaxTextLen, MaxWeapons, NumLocations * MaxSlots).size;

// The tech base code 0..3 of the header as people read it.
constexpr const char *techBaseText(int code) {
    constexpr const char *Texts[4] = {"other", "Inner Sphere 2750", "Inner Sphere 3050", "Inner Sphere 3055"};
    return code >= 0 && code < 4 ? Texts[code] : "not a tech base code";
}

// An arm actuator code 2..5 of the header as people read it.
constexpr const char *armCodeText(int code) {
    constexpr const char *Texts[4] = {"no lower arm actuator", "lower arm actuator", "lower arm and hand actuators",
                                      "actuator 14 in slot 3"};
    return code >= 2 && code <= 5 ? Texts[code - 2] : "not an arm code";
}
