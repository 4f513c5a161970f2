// The one in-memory description of the design being converted: the record
// that the sheet's decoders and classifier fill, allocation completes and the
// writer lays out. Data only; its numbering schemes (locations, armour
// entries, crit classes) are the catalogue's.
#pragma once

#include <cstdint>

#include "catalogue/kinds.h"
#include "catalogue/locations.h"

constexpr int MaxWeapons = 40;  // entries of the weapon list
constexpr int MaxSlots = 12;    // slot entries per location
constexpr int TextLen = 40;     // Name and Code, terminator included

struct WeaponData {
    int8_t Type;  // weapon catalogue row
    int16_t Loc;  // location index, or location + RearOffset when rear-mounted
};

struct MechCriticals {
    int8_t Class;   // CritClass
    int8_t Type;    // row of the catalogue table of that class
    int8_t Size;    // slots the item occupies
    int8_t Status;  // rear flag for weapons, shots for ammunition, else 0
};

// Field order follows the record as the converter has always kept it; the
// mech file picks fields one by one, so the layout here is not a file format.
struct rMech {
    int16_t TechBase;
    char Name[TextLen];
    char Code[TextLen];
    int16_t Type;
    int16_t Tons;
    int16_t Walk;
    int16_t Jump;
    int16_t HeatSinks;
    int16_t EngineType;
    int16_t GyroType;
    int16_t CockPitType;
    int16_t SensorType;
    int16_t MyomerType;
    int16_t StructType;
    int16_t ArmourType;
    int16_t HeatSinkType;
    int16_t NullSigType;
    int16_t HatchetType;
    int16_t BAPType;
    int16_t ECMType;
    int16_t CompType;
    int16_t ARTType;
    int16_t CaseType;
    int16_t CaseLoc;  // sum (not bit-or) of 1 << location over CASE items
    int16_t LeftArm;
    int16_t RightArm;
    int16_t Armour[NumArmour];  // in armour entry order
    int16_t Struct[NumLocations];
    int16_t Weapons;
    WeaponData Weapon[MaxWeapons];
    int16_t CritSlot[NumLocations];  // slots used in each location
    MechCriticals Crit[NumLocations][MaxSlots];
};
