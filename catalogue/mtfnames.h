// The names that MTF unit files give the catalogue's items on their slot
// lines: the one place that knows them, read by the way in (a unit file's
// slot line to a catalogue kind and row) and by the way out (a mech file's
// slot to the name a unit file gives it). A unit file spells one item in
// several ways: display names ("Medium Laser", "LRM 10"), internal names
// with a tech prefix glued on ("ISERMediumLaser", "CLLRM15"), ammunition in
// at least five patterns, and suffixes after the name ("(R)", "(omnipod)").
#pragma once

#include <cstddef>
#include <cstdint>

#include "catalogue/catalogue.h"
#include "catalogue/kinds.h"

// One item of the catalogue as unit files name it. `spellings` are the
// names without a tech prefix, separated by '|'; they are compared on their
// letters and digits only, without regard to case, so "Endo Steel",
// "Endo-Steel" and "EndoSteel" are one spelling. `canonical` is the name a
// unit file written from a mech file gives the item: the internal spelling
// with its IS prefix where the item has one. The slots are those the item
// fills in a unit file (Inner Sphere and Clan builds differ), which is how
// many consecutive slot lines make one item; 0 Clan slots: no Clan build
// maps to the row.
struct MtfItem {
    ItemKind kind;
    int8_t row;             // row of the kind's catalogue table
    int8_t isSlots;         // slot lines of an Inner Sphere item
    int8_t clanSlots;       // slot lines of a Clan item, or 0
    const char *canonical;  // the name mec2mtf writes
    const char *spellings;  // every name read as this item, '|' between them
};

// The fixed systems are untouched by tech prefixes. `Fusion Engine` (or
// `Engine`) stands for every engine slot whatever the engine type: the
// reader of a unit makes it the XL Engine row in a side torso of an XL unit.
// Rows of one kind and row stand together, the canonical one first; the
// heat sink has a second row for its double form.
inline constexpr MtfItem MtfItems[] = {
    //  kind                  row  IS  Clan  canonical                    spellings
    // Weapons, rows of WeaponRows.
    {ItemKind::Weapon,         0,  1,  1,  "ISFlamer",                 "Flamer"},
    {ItemKind::Weapon,         1,  2,  0,  "ISLargeLaser",             "Large Laser"},
    {ItemKind::Weapon,         2,  1,  0,  "ISMediumLaser",            "Medium Laser"},
    {ItemKind::Weapon,         3,  1,  0,  "ISSmallLaser",             "Small Laser"},
    {ItemKind::Weapon,         4,  3,  0,  "ISPPC",                    "PPC|Particle Cannon"},
    {ItemKind::Weapon,         5,  1,  0,  "ISAC2",                    "AC/2|Autocannon/2|Auto Cannon/2"},
    {ItemKind::Weapon,         6,  4,  0,  "ISAC5",                    "AC/5|Autocannon/5|Auto Cannon/5"},
    {ItemKind::Weapon,         7,  7,  0,  "ISAC10",                   "AC/10|Autocannon/10|Auto Cannon/10"},
    {ItemKind::Weapon,         8, 10,  0,  "ISAC20",                   "AC/20|Autocannon/20|Auto Cannon/20"},
    {ItemKind::Weapon,         9,  1,  1,  "ISMachine Gun",            "Machine Gun|MG"},
    {ItemKind::Weapon,        10,  1,  1,  "ISLRM5",                   "LRM 5"},
    {ItemKind::Weapon,        11,  2,  1,  "ISLRM10",                  "LRM 10"},
    {ItemKind::Weapon,        12,  3,  2,  "ISLRM15",                  "LRM 15"},
    {ItemKind::Weapon,        13,  5,  4,  "ISLRM20",                  "LRM 20"},
    {ItemKind::Weapon,        14,  1,  1,  "ISSRM2",                   "SRM 2"},
    {ItemKind::Weapon,        15,  1,  1,  "ISSRM4",                   "SRM 4"},
    {ItemKind::Weapon,        16,  2,  1,  "ISSRM6",                   "SRM 6"},
    {ItemKind::Weapon,        17,  2,  1,  "ISERLargeLaser",           "ER Large Laser"},
    {ItemKind::Weapon,        18,  1,  1,  "ISERMediumLaser",          "ER Medium Laser"},
    {ItemKind::Weapon,        19,  1,  1,  "ISERSmallLaser",           "ER Small Laser"},
    {ItemKind::Weapon,        20,  3,  2,  "ISERPPC",                  "ER PPC"},
    {ItemKind::Weapon,        21,  2,  2,  "ISLargePulseLaser",        "Large Pulse Laser|Pulse Large Laser"},
    {ItemKind::Weapon,        22,  1,  1,  "ISMediumPulseLaser",       "Medium Pulse Laser|Pulse Med Laser"},
    {ItemKind::Weapon,        23,  1,  1,  "ISSmallPulseLaser",        "Small Pulse Laser|Pulse Small Laser"},
    {ItemKind::Weapon,        24,  1,  1,  "ISAntiMissileSystem",      "Anti-Missile System|AMS"},
    {ItemKind::Weapon,        25,  1,  0,  "ISVehicleFlamer",          "Vehicle Flamer"},
    {ItemKind::Weapon,        26, 11,  0,  "ISHeavyGaussRifle",        "Heavy Gauss Rifle"},
    {ItemKind::Weapon,        27,  7,  6,  "ISGaussRifle",             "Gauss Rifle"},
    {ItemKind::Weapon,        28,  5,  0,  "ISLightGaussRifle",        "Light Gauss Rifle"},
    {ItemKind::Weapon,        29,  4,  3,  "ISLBXAC2",                 "LBXAC2|LB 2-X AC|LB 2-X Autocannon"},
    {ItemKind::Weapon,        30,  5,  4,  "ISLBXAC5",                 "LBXAC5|LB 5-X AC|LB 5-X Autocannon"},
    {ItemKind::Weapon,        31,  6,  5,  "ISLBXAC10",                "LBXAC10|LB 10-X AC|LB 10-X Autocannon"},
    {ItemKind::Weapon,        32, 11,  9,  "ISLBXAC20",                "LBXAC20|LB 20-X AC|LB 20-X Autocannon"},
    {ItemKind::Weapon,        33,  3,  0,  "ISRotaryAC2",              "Rotary AC/2"},
    {ItemKind::Weapon,        34,  6,  0,  "ISRotaryAC5",              "Rotary AC/5"},
    {ItemKind::Weapon,        35,  9,  0,  "ISRotaryAC10",             "Rotary AC/10"},
    {ItemKind::Weapon,        36, 12,  0,  "ISRotaryAC20",             "Rotary AC/20"},
    {ItemKind::Weapon,        37,  3,  2,  "ISUltraAC2",               "Ultra AC/2"},
    {ItemKind::Weapon,        38,  5,  3,  "ISUltraAC5",               "Ultra AC/5"},
    {ItemKind::Weapon,        39,  7,  4,  "ISUltraAC10",              "Ultra AC/10"},
    {ItemKind::Weapon,        40, 10,  8,  "ISUltraAC20",              "Ultra AC/20"},
    {ItemKind::Weapon,        41,  2,  0,  "ISMRM10",                  "MRM 10"},
    {ItemKind::Weapon,        42,  3,  0,  "ISMRM20",                  "MRM 20"},
    {ItemKind::Weapon,        43,  5,  0,  "ISMRM30",                  "MRM 30"},
    {ItemKind::Weapon,        44,  7,  0,  "ISMRM40",                  "MRM 40"},
    {ItemKind::Weapon,        45,  1,  0,  "ISRocketLauncher10",       "Rocket Launcher 10|RL 10"},
    {ItemKind::Weapon,        46,  2,  0,  "ISRocketLauncher15",       "Rocket Launcher 15|RL 15"},
    {ItemKind::Weapon,        47,  3,  0,  "ISRocketLauncher20",       "Rocket Launcher 20|RL 20"},
    {ItemKind::Weapon,        48,  1,  1,  "ISStreakSRM2",             "Streak SRM 2"},
    {ItemKind::Weapon,        49,  1,  1,  "ISStreakSRM4",             "Streak SRM 4"},
    {ItemKind::Weapon,        50,  2,  2,  "ISStreakSRM6",             "Streak SRM 6"},
    {ItemKind::Weapon,        51,  2,  1,  "ISNarcBeacon",             "Narc Beacon|Narc|Narc Missile Beacon"},
    // Ammunition, one slot a ton; row i feeds weapon row i. Half tons and
    // other munitions (cluster, Artemis V, MML) are not the catalogue's.
    {ItemKind::Ammunition,     5,  1,  0,  "IS Ammo AC/2",             "Ammo AC/2|AC2 Ammo"},
    {ItemKind::Ammunition,     6,  1,  0,  "IS Ammo AC/5",             "Ammo AC/5|AC5 Ammo"},
    {ItemKind::Ammunition,     7,  1,  0,  "IS Ammo AC/10",            "Ammo AC/10|AC10 Ammo"},
    {ItemKind::Ammunition,     8,  1,  0,  "IS Ammo AC/20",            "Ammo AC/20|AC20 Ammo"},
    {ItemKind::Ammunition,     9,  1,  1,  "IS Ammo MG - Full",        "Ammo MG - Full|MG Ammo (200)|Machine Gun Ammo - Full"},
    {ItemKind::Ammunition,    10,  1,  1,  "IS Ammo LRM-5",            "Ammo LRM-5|LRM5 Ammo|Ammo LRM-5 Artemis-capable|Ammo LRM-5 Artemis V-capable"},
    {ItemKind::Ammunition,    11,  1,  1,  "IS Ammo LRM-10",           "Ammo LRM-10|LRM10 Ammo|Ammo LRM-10 Artemis-capable|Ammo LRM-10 Artemis V-capable"},
    {ItemKind::Ammunition,    12,  1,  1,  "IS Ammo LRM-15",           "Ammo LRM-15|LRM15 Ammo|Ammo LRM-15 Artemis-capable|Ammo LRM-15 Artemis V-capable"},
    {ItemKind::Ammunition,    13,  1,  1,  "IS Ammo LRM-20",           "Ammo LRM-20|LRM20 Ammo|Ammo LRM-20 Artemis-capable|Ammo LRM-20 Artemis V-capable"},
    {ItemKind::Ammunition,    14,  1,  1,  "IS Ammo SRM-2",            "Ammo SRM-2|SRM2 Ammo|Ammo SRM-2 Artemis-capable|Ammo SRM-2 Artemis V-capable"},
    {ItemKind::Ammunition,    15,  1,  1,  "IS Ammo SRM-4",            "Ammo SRM-4|SRM4 Ammo|Ammo SRM-4 Artemis-capable|Ammo SRM-4 Artemis V-capable"},
    {ItemKind::Ammunition,    16,  1,  1,  "IS Ammo SRM-6",            "Ammo SRM-6|SRM6 Ammo|Ammo SRM-6 Artemis-capable|Ammo SRM-6 Artemis V-capable"},
    {ItemKind::Ammunition,    24,  1,  1,  "ISAMS Ammo",               "AMS Ammo|Ammo AMS|Anti-Missile System Ammo"},
    {ItemKind::Ammunition,    25,  1,  0,  "IS Vehicle Flamer Ammo",   "Vehicle Flamer Ammo|Ammo Vehicle Flamer"},
    {ItemKind::Ammunition,    26,  1,  0,  "ISHeavyGauss Ammo",        "HeavyGauss Ammo|Heavy Gauss Rifle Ammo"},
    {ItemKind::Ammunition,    27,  1,  1,  "IS Gauss Ammo",            "Gauss Ammo|Gauss Rifle Ammo|Ammo Gauss"},
    {ItemKind::Ammunition,    28,  1,  0,  "IS Light Gauss Ammo",      "Light Gauss Ammo|Light Gauss Rifle Ammo"},
    {ItemKind::Ammunition,    29,  1,  1,  "IS LB 2-X AC Ammo",        "LB 2-X AC Ammo|LBXAC2 Ammo|LB 2-X Cluster Ammo|LBXAC2 CL Ammo"},
    {ItemKind::Ammunition,    30,  1,  1,  "IS LB 5-X AC Ammo",        "LB 5-X AC Ammo|LBXAC5 Ammo|LB 5-X Cluster Ammo|LBXAC5 CL Ammo"},
    {ItemKind::Ammunition,    31,  1,  1,  "IS LB 10-X AC Ammo",       "LB 10-X AC Ammo|LBXAC10 Ammo|LB 10-X Cluster Ammo|LBXAC10 CL Ammo"},
    {ItemKind::Ammunition,    32,  1,  1,  "IS LB 20-X AC Ammo",       "LB 20-X AC Ammo|LBXAC20 Ammo|LB 20-X Cluster Ammo|LBXAC20 CL Ammo"},
    {ItemKind::Ammunition,    33,  1,  0,  "ISRotaryAC2 Ammo",         "RotaryAC2 Ammo|Rotary AC/2 Ammo"},
    {ItemKind::Ammunition,    34,  1,  0,  "ISRotaryAC5 Ammo",         "RotaryAC5 Ammo|Rotary AC/5 Ammo"},
    {ItemKind::Ammunition,    35,  1,  0,  "ISRotaryAC10 Ammo",        "RotaryAC10 Ammo|Rotary AC/10 Ammo"},
    {ItemKind::Ammunition,    36,  1,  0,  "ISRotaryAC20 Ammo",        "RotaryAC20 Ammo|Rotary AC/20 Ammo"},
    {ItemKind::Ammunition,    37,  1,  1,  "IS Ultra AC/2 Ammo",       "Ultra AC/2 Ammo|UltraAC2 Ammo"},
    {ItemKind::Ammunition,    38,  1,  1,  "IS Ultra AC/5 Ammo",       "Ultra AC/5 Ammo|UltraAC5 Ammo"},
    {ItemKind::Ammunition,    39,  1,  1,  "IS Ultra AC/10 Ammo",      "Ultra AC/10 Ammo|UltraAC10 Ammo"},
    {ItemKind::Ammunition,    40,  1,  1,  "IS Ultra AC/20 Ammo",      "Ultra AC/20 Ammo|UltraAC20 Ammo"},
    {ItemKind::Ammunition,    41,  1,  0,  "IS MRM 10 Ammo",           "MRM 10 Ammo|Ammo MRM-10"},
    {ItemKind::Ammunition,    42,  1,  0,  "IS MRM 20 Ammo",           "MRM 20 Ammo|Ammo MRM-20"},
    {ItemKind::Ammunition,    43,  1,  0,  "IS MRM 30 Ammo",           "MRM 30 Ammo|Ammo MRM-30"},
    {ItemKind::Ammunition,    44,  1,  0,  "IS MRM 40 Ammo",           "MRM 40 Ammo|Ammo MRM-40"},
    {ItemKind::Ammunition,    45,  1,  0,  "IS Ammo RL-10",            "Ammo RL-10|RocketLauncher10 Ammo"},
    {ItemKind::Ammunition,    46,  1,  0,  "IS Ammo RL-15",            "Ammo RL-15|RocketLauncher15 Ammo"},
    {ItemKind::Ammunition,    47,  1,  0,  "IS Ammo RL-20",            "Ammo RL-20|RocketLauncher20 Ammo"},
    {ItemKind::Ammunition,    48,  1,  1,  "IS Streak SRM 2 Ammo",     "Streak SRM 2 Ammo|StreakSRM2 Ammo|Ammo Streak-2"},
    {ItemKind::Ammunition,    49,  1,  1,  "IS Streak SRM 4 Ammo",     "Streak SRM 4 Ammo|StreakSRM4 Ammo|Ammo Streak-4"},
    {ItemKind::Ammunition,    50,  1,  1,  "IS Streak SRM 6 Ammo",     "Streak SRM 6 Ammo|StreakSRM6 Ammo|Ammo Streak-6"},
    {ItemKind::Ammunition,    51,  1,  1,  "ISNarc Pods",              "Narc Pods|Narc Ammo|NarcBeacon Ammo|Ammo Narc"},
    // Equipment, rows of EquipmentRows.
    {ItemKind::Gear,           0,  1,  1,  "Heat Sink",                "Heat Sink|Single Heat Sink"},
    {ItemKind::Gear,           0,  3,  2,  "ISDoubleHeatSink",         "Double Heat Sink"},
    {ItemKind::Gear,           1,  1,  1,  "Jump Jet",                 "Jump Jet"},
    {ItemKind::Gear,           2,  1,  1,  "ISCASE",                   "CASE"},
    {ItemKind::Gear,           3,  1,  1,  "ISArtemisIV",              "Artemis IV|Artemis IV FCS"},
    // Actuators and fixed systems, rows of ActuatorRows.
    {ItemKind::Fixed,          0,  1,  1,  "Shoulder",                 "Shoulder"},
    {ItemKind::Fixed,          1,  1,  1,  "Upper Arm Actuator",       "Upper Arm Actuator|Upper Arm"},
    {ItemKind::Fixed,          2,  1,  1,  "Lower Arm Actuator",       "Lower Arm Actuator|Lower Arm"},
    {ItemKind::Fixed,          3,  1,  1,  "Hand Actuator",            "Hand Actuator|Hand"},
    {ItemKind::Fixed,          4,  1,  1,  "Hip",                      "Hip"},
    {ItemKind::Fixed,          5,  1,  1,  "Upper Leg Actuator",       "Upper Leg Actuator|Upper Leg"},
    {ItemKind::Fixed,          6,  1,  1,  "Lower Leg Actuator",       "Lower Leg Actuator|Lower Leg"},
    {ItemKind::Fixed,          7,  1,  1,  "Foot Actuator",            "Foot Actuator|Foot"},
    {ItemKind::Fixed,          8,  1,  1,  "Fusion Engine",            "Fusion Engine|Engine"},
    {ItemKind::Fixed,          9,  1,  1,  "Gyro",                     "Gyro"},
    {ItemKind::Fixed,         10,  1,  1,  "Life Support",             "Life Support"},
    {ItemKind::Fixed,         11,  1,  1,  "Cockpit",                  "Cockpit"},
    {ItemKind::Fixed,         12,  1,  1,  "Sensors",                  "Sensors"},
    {ItemKind::Fixed,         13,  1,  1,  "Hatchet",                  "Hatchet"},
    {ItemKind::Fixed,         14,  1,  1,  "Fusion Engine",            ""},
    // Free and structural slots, rows of NullRows.
    {ItemKind::NullSlot,       0,  1,  1,  "-Empty-",                  "-Empty-|Empty"},
    {ItemKind::NullSlot,       1,  1,  1,  "Ferro-Fibrous",            "Ferro-Fibrous|Ferro Fibre"},
    {ItemKind::NullSlot,       2,  1,  1,  "Endo Steel",               "Endo Steel"},
    {ItemKind::NullSlot,       3,  1,  1,  "TSM",                      "TSM|Triple Strength Myomer"},
};
constexpr int NumMtfItems = sizeof MtfItems / sizeof MtfItems[0];

// The shots a ton of the Clan builds of ammunition whose shots differ from
// the catalogue row's (the anti-missile system's), by row.
struct MtfClanShots {
    int8_t row;
    int16_t shots;
};
inline constexpr MtfClanShots MtfClanShotRows[] = {{24, 24}};

// The shots of the Clan build of ammunition row `row` where they differ from
// the catalogue's, else 0.
constexpr int clanShots(int row) {
    for (const MtfClanShots &c : MtfClanShotRows)
        if (c.row == row) return c.shots;
    return 0;
}

// Every catalogue row of the kinds a unit file names (all but the
// continuation slots) has its row here, within its table.
constexpr bool mtfItemsInRange() {
    for (const MtfItem &m : MtfItems)
        if (m.row < 0 || m.row >= kindRow(m.kind)->rows || m.isSlots < 1 || m.isSlots > 12) return false;
    return true;
}
static_assert(mtfItemsInRange(), "an MTF item names a row outside its catalogue table");

// The kinds that unit files name (KindRow::mtfNamed) have their items
// here, and no other kind has any.
constexpr bool mtfKindsNamed() {
    for (const KindRow &k : Kinds) {
        bool named = false;
        for (const MtfItem &m : MtfItems) named = named || m.kind == k.kind;
        if (named != k.mtfNamed) return false;
    }
    return true;
}
static_assert(mtfKindsNamed(), "a kind that unit files name has its MTF items, and only such a kind");

// The suffixes a slot line may carry after its name, each after one blank.
enum MtfSuffix : uint8_t {
    SuffixRear = 1,      // "(R)" or "(Rear)": rear-facing
    SuffixOmnipod = 2,   // "(omnipod)", any case: a pod of an OmniMech
    SuffixArmored = 4,   // "(armored)", any case
    SuffixTurret = 8,    // "(T)": turret-mounted
    SuffixSplit = 16,    // "(split)": spread over two locations
};

// The tech a name's prefix gives: "IS" or "IS " the Inner Sphere, "CL" or
// "Clan " the Clans; a name without one takes the unit's.
enum class MtfTech : int8_t { Unit, InnerSphere, Clan };

// What a slot line's name is.
struct MtfName {
    const MtfItem *item;  // nullptr when the catalogue holds no such item
    MtfTech tech;         // from the prefix
    uint8_t suffixes;     // MtfSuffix bits
    int slots;            // slot lines of one item of the tech asked for (1 when unknown)
};

// Looks up one slot line's name (trailing blanks allowed): its suffixes are
// taken off, then its tech prefix, and the rest is compared with every
// spelling. `clanUnit` tells the tech of a name without a prefix. A Clan
// name of an item that has no Clan build (0 Clan slots) is not held.
MtfName lookUpMtfName(const char *name, size_t len, bool clanUnit);

// The canonical name of a catalogue row of `kind`, as mec2mtf writes it;
// `doubleSink` picks the double form of the heat sink. nullptr for a kind
// or row that no unit file names (the continuation slots).
const MtfItem *mtfItemOf(ItemKind kind, int row, bool doubleSink);
