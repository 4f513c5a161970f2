// The equipment catalogue as its reference sheet: every item text a critical
// line may carry, by kind, with the slots of each weapon and the shots of each
// ammunition. Row numbers are stored in the mech file, so row order is part of
// the file format; catalogue.h derives the searched tables from these rows.
#pragma once

#include <cstdint>

struct WeaponRow {
    const char *weapon;  // bare weapon text
    int16_t size;        // critical slots the weapon occupies
    const char *ammo;    // bare ammunition text, or the weapon text again
    int16_t shots;       // shots per ammunition slot; -1 for a weapon without ammunition
};

// Row i of the ammunition columns feeds weapon i; rows of weapons that take
// none repeat the weapon's text and hold -1 shots.
inline constexpr WeaponRow WeaponRows[] = {
    //  weapon text        slots  ammunition text       shots
    {"Flamer",               1, "Flamer",                 -1},  //  0
    {"Large Laser",          2, "Large Laser",            -1},  //  1
    {"Medium Laser",         1, "Medium Laser",           -1},  //  2
    {"Small Laser",          1, "Small Laser",            -1},  //  3
    {"PPC",                  3, "PPC",                    -1},  //  4
    {"Auto Cannon/2",        1, " Ammo AC/2",             45},  //  5
    {"Auto Cannon/5",        4, " Ammo AC/5",             20},  //  6
    {"Auto Cannon/10",       7, " Ammo AC/10",            10},  //  7
    {"Auto Cannon/20",      10, " Ammo AC/20",             5},  //  8
    {"Machine Gun",          1, " Ammo MG - Full",       200},  //  9
    {"LRM-5",                1, " Ammo LRM-5",            24},  // 10
    {"LRM-10",               2, " Ammo LRM-10",           12},  // 11
    {"LRM-15",               3, " Ammo LRM-15",            8},  // 12
    {"LRM-20",               5, " Ammo LRM-20",            6},  // 13
    {"SRM-2",                1, " Ammo SRM-2",            50},  // 14
    {"SRM-4",                1, " Ammo SRM-4",            25},  // 15
    {"SRM-6",                2, " Ammo SRM-6",            15},  // 16
    {"ER Large Laser",       2, "ER Large Laser",         -1},  // 17
    {"ER Medium Laser",      1, "ER Medium Laser",        -1},  // 18
    {"ER Small Laser",       1, "ER Small Laser",         -1},  // 19
    {"ER PPC",               3, "ER PPC",                 -1},  // 20
    {"Pulse Large Laser",    3, "Pulse Large Laser",      -1},  // 21
    {"Pulse Med Laser",      1, "Pulse Med Laser",        -1},  // 22
    {"Pulse Small Laser",    1, "Pulse Small Laser",      -1},  // 23
    {"Anti-Missile Syst",    1, " Ammo AMS",              12},  // 24
    {"Vehicle Flamer",       1, " Ammo Flamer",           50},  // 25
    {"Heavy Gauss Rifle",   11, " Ammo Heavy Gauss",       4},  // 26
    {"Gauss Rifle",          7, " Ammo Gauss",             8},  // 27
    {"Light Gauss Rifle",    5, " Ammo Light Gauss",      16},  // 28
    {"LB 2-X AC",            4, " Ammo 2-X",              45},  // 29
    {"LB 5-X AC",            5, " Ammo 5-X",              20},  // 30
    {"LB 10-X AC",           8, " Ammo 10-X",             10},  // 31
    {"LB 20-X AC",          11, " Ammo 20-X",              5},  // 32
    {"Rotary AC/2",          3, " Ammo Rotary AC/2",      45},  // 33
    {"Rotary AC/5",          6, " Ammo Rotary AC/5",      20},  // 34
    {"Rotary AC/10",         9, " Ammo RotaryAC/10",      10},  // 35
    {"Rotary AC/20",        12, " Ammo RotaryAC/20",       5},  // 36
    {"Ultra AC/2",           3, " Ammo Ultra AC/2",       45},  // 37
    {"Ultra AC/5",           5, " Ammo Ultra AC/5",       20},  // 38
    {"Ultra AC/10",          7, " Ammo Ultra AC/10",      10},  // 39
    {"Ultra AC/20",         10, " Ammo Ultra AC/20",       5},  // 40
    {"MRM-10",               2, " Ammo MRM-10",           24},  // 41
    {"MRM-20",               3, " Ammo MRM-20",           12},  // 42
    {"MRM-30",               5, " Ammo MRM-30",            8},  // 43
    {"MRM-40",               7, " Ammo MRM-40",            6},  // 44
    {"RocketLauncher-10",    1, " Ammo RL-10",             0},  // 45
    {"RocketLauncher-15",    2, " Ammo RL-15",             0},  // 46
    {"RocketLauncher-20",    3, " Ammo RL-20",             0},  // 47
    {"Streak SRM-2",         1, " Ammo Streak-2",         50},  // 48
    {"Streak SRM-4",         1, " Ammo Streak-4",         25},  // 49
    {"Streak SRM-6",         2, " Ammo Streak-6",         15},  // 50
    {"Narc Beacon",          2, " Ammo Narc",              6},  // 51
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

// Continuation slots, all searched padded. Rows 0..7 and 9..11 repeat weapon
// texts, which the weapon search finds first.
inline constexpr const char *ContinueRows[] = {
    "Flamer",             //  0
    "Large Laser",        //  1
    "Medium Laser",       //  2
    "Small Laser",        //  3
    "PPC",                //  4
    "Auto Cannon/2",      //  5
    "Auto Cannon/5",      //  6
    "Auto Cannon/10",     //  7
    "(C)Auto Cannon/20",  //  8
    "Flamer",             //  9
    "Large Laser",        // 10
    "Medium Laser",       // 11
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
