// The sheet printer: a design sheet from a plain description of what it
// holds, in the fixed layout the converter reads (sheet/layout.h). Any front
// end that has the values of a design (a mech file read back, another
// format) prints its sheet here; converting the sheet gives those values.
// The printer keeps no state and touches no run's record.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "catalogue/locations.h"
#include "sheet/layout.h"

// One critical line. Its text is a view: of a catalogue text, or of text
// that the describer keeps while the description is checked and printed.
struct SheetCrit {
    int loc = -1;           // location index 0..7, or -1 for the code "--"
    int number = 0;         // item number 0..999; 0 leaves the number field blank
    std::string_view text;  // item text, at most CritTextRoom characters; "" for a free slot
};

// What a sheet holds. Every value is the one the converter reads back.
struct SheetDescription {
    std::string title;           // line 1, which the converter never reads
    std::string code, name;      // the design code (no blank) and name (no two blanks in a row)
    int techBase = 0;            // 0..3: 1..3 print "Inner Sphere" and the year that gives it
    std::string origin, year;    // for tech base 0, lines 9 and 10 when given (a Clan unit's own), which
                                 // must give 0; otherwise "Inner Sphere" and "Year: 3025"
    bool quad = false;
    int tons = 0;                // 0..65535
    bool xlEngine = false, doubleHeatSinks = false, endoSteel = false, ferroFibre = false;
    int walk = 0, jump = 0, heatSinks = 0;  // 0..65535 each (the mech file keeps the low byte)
    int armour[NumArmour] = {};           // 0..255, by armour entry (8..10: the rear entries)
    int structure[NumLocations] = {};     // 0..255, by location
    int crits = 0;                        // lines given, 0..CritLines; the rest are empty
    SheetCrit crit[CritLines];
};

// The name line that gives back both `code` and `name`, or false when no
// line of LineSize - 1 characters does. The code stands from column 5 to the
// first blank and the name follows the first blank, so a short code is led
// by characters without a blank, and a name repeating the code may start
// inside them.
bool sheetNameLine(const std::string &code, const std::string &name, std::string *line);

// Why no sheet carries `d` as it stands (a value out of its range, a text
// that no line keeps whole, a byte that ends or leaves a line), in `why`;
// false when the sheet can be printed.
bool sheetUnprintable(const SheetDescription &d, char *why, size_t size);

// The sheet of `d` into `out`, CRLF line ends: 0, or 1 when it cannot be
// printed (out is then left empty; sheetUnprintable says why).
int printSheet(const SheetDescription &d, std::string *out);

// The same for a caller that has asked sheetUnprintable already and was
// told that `d` can be printed: the check is not made twice.
void printPrintableSheet(const SheetDescription &d, std::string *out);

// The same sheet written to `out`: 0, 1 when it cannot be printed (nothing
// written), or -1 when the stream refused the bytes (errno says why).
int printSheet(const SheetDescription &d, FILE *out);
