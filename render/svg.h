// The record sheet of a mech file as one SVG picture: header facts, the eight
// locations laid out as a body with their armour and every critical slot, and
// the weapon list. The picture is built as a string and nothing else, so the
// same code serves mecdump and the page (compiled to WebAssembly).
#pragma once

#include <cstddef>
#include <string>

#include "catalogue/locations.h"
#include "output/mecfile.h"

// Where a design sheet put a location's items: one place for each of the
// location's critical lines, in sheet order, numbered from 1 as a player
// counts critical slots.
struct SheetSlot {
    int entry;          // index into the location's slot list in the file, or -1
    bool continues;     // a further slot of the item on the line above
    bool unrecognised;  // a line the converter did not recognise
    char text[24];      // the line's item text, for a line without an entry
};
struct SheetSlots {
    int lines[NumLocations];  // critical lines of each location, at most MaxSlots
    SheetSlot slot[NumLocations][MaxSlots];
};

// The SVG document of the parsed mech file `view`: one page (800 units
// wide, as tall as it needs, to fill A4 or Letter with slot texts of at
// least 8 pt), plain shapes and texts, no scripts, no external references.
// Every text from the file is escaped, so any bytes give well-formed XML.
// Counts beyond the record's limits are clamped.
//
// With `sheet` (the picture of a sheet's conversion) each location shows its
// critical slots as the sheet numbers them, an item of several slots over
// all of them. Without it (a mech file alone, whose slot lists are grouped
// by kind and keep no slot positions) each location lists the file's entries
// in the file's order, each with its size.
std::string renderSvg(const MechFileView &view, const SheetSlots *sheet = nullptr);

// `len` DOS bytes as XML character data: code page 437 decoded to UTF-8, the
// five markup characters as entities, and each control byte (below 32, and
// 127) in caret form: byte 1 is "^A", 27 "^[", 127 "^?".
std::string xmlText(const char *bytes, size_t len);
