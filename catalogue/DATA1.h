// The equipment catalogue as its reference sheet: every item text a critical
// line may carry, by kind, with the slots of each weapon and the shots of each
// ammunition. Row numbers are stored in the mech file, so row order is part of
// the file format; catalogue.h derives the searched tables from these rows.
#pragma once

#include <cstdint>

struct WeaponRow {
    const char *weapon;    // bare weapon text
    int16_t size;          // critical slots the weapon occupies
    const char *ammo;      // bare ammunition text, or the weapon text again
    int16_t shots;         // shots per ammunition slot; -1 for a weapon without ammunition
    bool ammoPadded;       // the padded ammunition table holds the text padded (else bare)
    bool shortAmmoPadded;  // the short ammunition table holds it padded (else bare)
};

// Row i of the ammunition columns feeds weapon i; rows of weapons that take
// none repeat the weapon's text and hold -1 shots.
inline constexpr WeaponRow WeaponRows[] = {
    //  weapon text        slots  ammunition text       shots  padded: Ammo  ShortAmmo
    {"Flamer",               1, "Flamer",                 -1, false, false},  //  0
    {"Large Laser",          2, "Large Laser",            -1, false, false},  //  1
    {"Medium Laser",         1, "Medium Laser",           -1, false, false},  //  2
    {"Small Laser",          1, "Small Laser",            -1, false, false},  //  3
    {"PPC",                  3, "PPC",                    -1, false, false},  //  4
    {"Auto Cannon/2",        1, " Ammo AC/2",             45, true,  false},  //  5
    {"Auto Cannon/5",        4, " Ammo AC/5",             20, true,  false},  //  6
    {"Auto Cannon/10",       7, " Ammo AC/10",            10, true,  false},  //  7
    {"Auto Cannon/20",      10, " Ammo AC/20",             5, true,  false},  //  8
    {"Machine Gun",          1, " Ammo MG - Full",       200, true,  false},  //  9
    {"LRM-5",                1, " Ammo LRM-5",            24, true,  false},  // 10
    {"LRM-10",               2, " Ammo LRM-10",           12, true,  false},  // 11
    {"LRM-15",               3, " Ammo LRM-15",            8, true,  false},  // 12
    {"LRM-20",               5, " Ammo LRM-20",            6, true,  false},  // 13
    {"SRM-2",                1, " Ammo SRM-2",            50, true,  false},  // 14
    {"SRM-4",                1, " Ammo SRM-4",            25, true,  false},  // 15
    {"SRM-6",                2, " Ammo SRM-6",            15, true,  false},  // 16
    {"ER Large Laser",       2, "ER Large Laser",         -1, true,  true },  // 17
    {"ER Medium Laser",      1, "ER Medium Laser",        -1, true,  true },  // 18
    {"ER Small Laser",       1, "ER Small Laser",         -1, true,  true },  // 19
    {"ER PPC",               3, "ER PPC",                 -1, true,  true },  // 20
    {"Pulse Large Laser",    3, "Pulse Large Laser",      -1, true,  true },  // 21
    {"Pulse Med Laser",      1, "Pulse Med Laser",        -1, true,  true },  // 22
    {"Pulse Small Laser",    1, "Pulse Small Laser",      -1, true,  true },  // 23
    {"Anti-Missile Syst",    1, " Ammo AMS",              12, true,  false},  // 24
    {"Vehicle Flamer",       1, " Ammo Flamer",           50, true,  false},  // 25
    {"Heavy Gauss Rifle",   11, " Ammo Heavy Gauss",       4, true,  false},  // 26
    {"Gauss Rifle",          7, " Ammo Gauss",             8, true,  false},  // 27
    {"Light Gauss Rifle",    5, " Ammo Light Gauss",      16, true,  false},  // 28
    {"LB 2-X AC",            4, " Ammo 2-X",              45, true,  false},  // 29
    {"LB 5-X AC",            5, " Ammo 5-X",              20, true,  false},  // 30
    {"LB 10-X AC",           8, " Ammo 10-X",             10, true,  false},  // 31
    {"LB 20-X AC",          11, " Ammo 20-X",              5, true,  false},  // 32
    {"Rotary AC/2",          3, " Ammo Rotary AC/2",      45, true,  false},  // 33
    {"Rotary AC/5",          6, " Ammo Rotary AC/5",      20, true,  false},  // 34
    {"Rotary AC/10",         9, " Ammo RotaryAC/10",      10, true,  false},  // 35
    {"Rotary AC/20",        12, " Ammo RotaryAC/20",       5, true,  false},  // 36
    {"Ultra AC/2",           3, " Ammo Ultra AC/2",       45, true,  false},  // 37
    {"Ultra AC/5",           5, " Ammo Ultra AC/5",       20, true,  false},  // 38
    {"Ultra AC/10",          7, " Ammo Ultra AC/10",      10, true,  false},  // 39
    {"Ultra AC/20",         10, " Ammo Ultra AC/20",       5, true,  false},  // 40
    {"MRM-10",               2, " Ammo MRM-10",           24, true,  false},  // 41
    {"MRM-20",               3, " Ammo MRM-20",           12, true,  false},  // 42
    {"MRM-30",               5, " Ammo MRM-30",            8, true,  false},  // 43
    {"MRM-40",               7, " Ammo MRM-40",            6, true,  false},  // 44
    {"RocketLauncher-10",    1, " Ammo RL-10",             0, true,  false},  // 45
    {"RocketLauncher-15",    2, " Ammo RL-15",             0, true,  false},  // 46
    {"RocketLauncher-20",    3, " Ammo RL-20",             0, true,  false},  // 47
    {"Streak SRM-2",         1, " Ammo Streak-2",         50, true,  false},  // 48
    {"Streak SRM-4",         1, " Ammo Streak-4",         25, true,  false},  // 49
    {"Streak SRM-6",         2, " Ammo Streak-6",         15, true,  false},  // 50
    {"Narc Beacon",          2, " Ammo Narc",              6, true,  false},  // 51
};

// Rear-mounted rows whose rear text is not "(R) " and the padded weapon text.
struct RearException {
    int row;
    const char *text;
};
inline constexpr RearException RearExceptions[] = {
    {2, "(R) Medium Laser"},    // 16 characters, not padded
    {22, "(R) Pulse Med Las"},  // 17 characters
};

// Continuation slots, each searched in this one form. Rows 0..7 and 9..11
// repeat weapon texts, which the weapon search finds first.
struct ContinueRow {
    const char *text;
    bool padded;
};
inline constexpr ContinueRow ContinueRows[] = {
    {"Flamer", true},             //  0
    {"Large Laser", true},        //  1
    {"Medium Laser", true},       //  2
    {"Small Laser", true},        //  3
    {"PPC", true},                //  4
    {"Auto Cannon/2", true},      //  5
    {"Auto Cannon/5", true},      //  6
    {"Auto Cannon/10", true},     //  7
    {"(C)Auto Cannon/20", true},  //  8
    {"Flamer", true},             //  9
    {"Large Laser", true},        // 10
    {"Medium Laser", true},       // 11
};

// Actuators and fixed systems, searched bare only.
inline constexpr const char *ActuatorRows[] = {
    "Shoulder",      //  0
    "Upper Arm",     //  1
    "Lower Arm",     //  2
    "Hand",          //  3
    "Hip",           //  4
    "Upper Leg",     //  5
    "Lower Leg",     //  6
    "Foot",          //  7
    "Engine",        //  8
    "Gyro",          //  9
    "Life Support",  // 10
    "CockPit",       // 11
    "Sensors",       // 12
    "Hatchet",       // 13
    "XL Engine",     // 14
};

// Equipment, searched padded and bare.
inline constexpr const char *EquipmentRows[] = {
    "Heat Sink",       // 0
    "Jump Jet",        // 1
    "CASE",            // 2
    "Artemis IV FCS",  // 3
};

// Empty and structural slots, each searched in this one form only.
struct NullRow {
    const char *text;
    bool padded;
};
inline constexpr NullRow NullRows[] = {
    {"Empty", false},       // 0
    {"Ferro Fibre", true},  // 1
    {"Endo Steel", true},   // 2
    {"TSM", false},         // 3
};
