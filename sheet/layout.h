// The design sheet's fixed line layout: which line holds what, the location
// lines in their order, and the columns of a critical line. The reader, the
// sheet printer, mepcheck and the tests read these names.
#pragma once

#include <cstdint>

#include "catalogue/locations.h"

constexpr int CritLines = 78;     // critical lines on every sheet
constexpr int LineSize = 40;      // a header or location line, terminator included
constexpr int CritLineSize = 30;  // a critical line, terminator included
constexpr int CountLineSize = 20;  // the count line, terminator included
constexpr int OtherLineSize = 160; // every line read and not used (the title, the skipped lines)

// The sheet's lines, numbered from 1 as an editor shows them. A line not
// named here holds nothing the converter reads.
enum SheetLine : int {
    TitleLine = 1,
    NameLine = 2,          // five leading characters, the code, a blank, the name
    OriginLine = 9,        // "Inner Sphere" or any other origin
    YearLine = 10,         // with the origin, the tech base
    BodyLine = 11,         // "Quad", or anything else for a biped
    TonsLine = 12,
    EngineLine = 13,       // "XL"
    HeatSinkTypeLine = 14, // "Double"
    StructureLine = 15,    // "Endo Steel"
    ArmourTypeLine = 16,   // "Ferro Fibre"
    WalkLine = 17,
    JumpLine = 18,
    HeatSinksLine = 19,    // the number of heat sinks
    FirstLocationLine = 24,
    CountLine = 35,        // n: n lines follow, then SkippedAfterCount more
};
constexpr int SkippedAfterCount = 3;

// The sheet line of the first critical line, after a count of `count` (0 or more).
constexpr long firstCritLine(long count) { return CountLine + 1 + count + SkippedAfterCount; }

// The location lines, one row per line in sheet order: the armour entry the
// line gives (columns 2-3), and the location whose structure it gives
// (columns 12-13), -1 for the rear armour lines.
struct LocationLine {
    int8_t armour;
    int8_t structure;
};
inline constexpr LocationLine LocationLines[] = {
    {HD, HD}, {LA, LA}, {LT, LT}, {LTr, -1}, {CT, CT}, {CTr, -1},
    {RT, RT}, {RTr, -1}, {RA, RA}, {LL, LL}, {RL, RL},
};
static_assert(sizeof LocationLines / sizeof LocationLines[0] == NumArmour, "a location line for each armour entry");
static_assert(FirstLocationLine + NumArmour == CountLine, "the count follows the location lines");

// True when every armour entry stands on one line, and every location's
// structure on one, the line of its front armour.
constexpr bool eachOnce() {
    for (int a = 0; a < NumArmour; ++a) {
        int armour = 0, structure = 0;
        for (const LocationLine &row : LocationLines) {
            armour += row.armour == a;
            structure += row.structure == a && row.armour == a;
        }
        if (armour != 1 || structure != (a < NumLocations ? 1 : 0)) return false;
    }
    return true;
}
static_assert(eachOnce(), "one line per armour entry, structure on the front line");
constexpr int ArmourColumn = 2;      // two characters: 10 * (a - 48) + (b - 48)
constexpr int StructureColumn = 12;  // the same reading

// A critical line's columns: the item number, the location code, the text.
constexpr int CritNumberColumn = 0, CritNumberWidth = 3;
constexpr int CritLocationColumn = 3, CritLocationWidth = 2;
constexpr int CritTextColumn = 7;
constexpr int CritTextRoom = CritLineSize - 1 - CritTextColumn;  // characters of item text a line keeps
