// An MTF unit file read into a plain record: the text of every value the
// way to a design sheet uses, each with its line number, the weapons block
// and the slot lines of every location section. The reader checks the
// file's shape only (keys, blocks, sections); what the values mean is the
// business of the unit's sheet (mtf/sheet.h). The table of locations is
// here too, read by the reader and by the writer of unit files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/locations.h"

// The sections of a unit: the eight locations of the record, in location
// order, and the centre leg of a tripod, which no sheet holds.
constexpr int CentreLeg = NumLocations;
constexpr int NumSections = NumLocations + 1;

// The slot lines of every section: a location's slots, the rest "-Empty-".
constexpr size_t MtfSectionLines = 12;

// The armour keys: the eight locations, the three rear entries (numbered as
// the record numbers them, 8..10) and the centre leg.
constexpr int CentreLegArmour = NumArmour;
constexpr int NumMtfArmour = NumArmour + 1;

struct MtfSectionRow {
    int8_t section;        // location index, or CentreLeg
    const char *biped;     // section name of a biped (and a tripod)
    const char *quad;      // of a quad
    const char *armour;    // armour key of a biped, "HD" for "HD Armor:"
    const char *quadArmour;
};

// In location order; the writer of unit files puts its sections in the
// order of MtfSectionOrder.
inline constexpr MtfSectionRow MtfSections[NumSections] = {
    //  section     biped            quad               armour  quad
    {HD,         "Head",         "Head",            "HD",  "HD"},
    {CT,         "Center Torso", "Center Torso",    "CT",  "CT"},
    {RT,         "Right Torso",  "Right Torso",     "RT",  "RT"},
    {LT,         "Left Torso",   "Left Torso",      "LT",  "LT"},
    {RA,         "Right Arm",    "Front Right Leg", "RA",  "FRL"},
    {LA,         "Left Arm",     "Front Left Leg",  "LA",  "FLL"},
    {RL,         "Right Leg",    "Rear Right Leg",  "RL",  "RRL"},
    {LL,         "Left Leg",     "Rear Left Leg",   "LL",  "RLL"},
    {CentreLeg,  "Center Leg",   "Center Leg",      "CL",  "CL"},
};
// Armour keys of the rear entries CTr, RTr, LTr.
inline constexpr const char *MtfRearArmour[3] = {"RTC", "RTR", "RTL"};

// The order in which unit files list their sections and armour lines.
inline constexpr int8_t MtfSectionOrder[NumLocations] = {LA, RA, LT, RT, CT, HD, LL, RL};

// One value of the file: its text without the key and the blanks around
// it, and its line (0: the file has no such line).
struct MtfValue {
    std::string text;
    long line = 0;
};

// One line of the weapons block: "[COUNT ]NAME, LOCATION[ (R)][, Ammo:N]".
struct MtfWeaponLine {
    int count;         // 1 when not given
    std::string name;  // as written, a rear mark after it included
    int section;       // location index or CentreLeg; -1 for "None"
    bool rear;         // "(R)" after the location or the name
    long line;
};

// One slot line of a location section, as written: its name is a view of
// the file's bytes, which the unit read from them must not outlive.
struct MtfSlotLine {
    std::string_view name;
    long line;
};

struct MtfUnit {
    bool oldLayout;  // "Version:" first, bare chassis and model lines
    MtfValue chassis, clanName, model;
    MtfValue config, techBase, era, mass, engine, structure, myomer, gyro, cockpit, heatSinks, walk, jump, armour;
    MtfValue armourValue[NumMtfArmour];  // by armour entry; quad keys land on their locations
    bool quadNames;                      // a quad's section or armour names were used
    MtfValue weapons;                    // the "Weapons:" line, its count
    std::vector<MtfWeaponLine> weaponLines;
    long sectionLine[NumSections];       // header line of each section, 0 when absent
    std::vector<MtfSlotLine> slots[NumSections];
    long lines;                          // lines of the file
    long unended;                        // the last line when no line end follows it, else 0
};

// Why a file is not an MTF unit: the line and what was expected there.
struct MtfError {
    long line;
    std::string why;
};

// The longest file the reader takes; a longer one is refused at its first
// byte past this.
constexpr size_t MaxMtfFile = size_t{256} << 20;

// Reads the `len` bytes of a unit file (LF, CR LF or CR line ends) into
// `unit`, whose slot names are views of those bytes. Keys the sheet does not read are passed over wherever they stand,
// before the chassis too. Returns 0, or 1 with `error` naming the line that
// breaks the file's shape: a first line of the unit that is neither
// `chassis:` nor `Version:`, a line that is no key, no weapon line and no
// slot line, a second value of a key the sheet reads (with the line of the
// first), a section of more than 12 slot lines, a value or section that the
// file ends without, or a file that ends inside its last section before the
// section is whole (12 slot lines, or 6 for a head or leg): a cut file.
int readMtfUnit(const char *bytes, size_t len, MtfUnit *unit, MtfError *error);

// True when the `len` bytes at `head` (a file's first bytes) begin as an MTF
// unit does: after a byte order mark, blank lines and keys the sheet does
// not read (a tool's "generator:" line), a line that starts with "chassis:"
// or "Version:" in any letter case.
bool beginsAsUnit(const unsigned char *head, size_t len);
