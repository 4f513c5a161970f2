// From an MTF unit to a design sheet: every value of the unit that a sheet
// carries, the 78 critical lines from its slot lines, and one line for each
// thing of the unit that cannot reach the game. The sheet itself is printed
// by the sheet printer (sheet/print.h).
#pragma once

#include <string>
#include <vector>

#include "catalogue/kinds.h"
#include "mtf/unit.h"
#include "sheet/print.h"

// The sheet of a unit and what could not reach the game.
struct UnitSheet {
    SheetDescription sheet;
    std::vector<std::string> reports;  // one line each, without the file's name
};

// Fills `out` with the sheet of `unit`. Reports (`out->reports`) name the
// location and slot, or the file's line, of each loss: equipment the
// catalogue lacks, a Clan unit's tech, engine, structure, armour or heat
// sink kinds the sheet has no word for, a tripod's centre leg, patchwork
// armour, a weapons block that disagrees with the slot lines, a name
// character that code page 437 lacks. Returns 0, or 1 with `error` naming
// the line whose value is no value of its kind (a mass that is no number, a
// config that is no body).
int unitSheet(const MtfUnit &unit, UnitSheet *out, MtfError *error);

// The item text of a critical line that the converter reads as row `row` of
// `kind`, rear-mounted when `rear`: the catalogue's own form.
const char *sheetItemText(ItemKind kind, int row, bool rear);

// The whole way from the `len` bytes of a unit file to its design sheet
// (CRLF line ends) and its reports: 0, or 1 with `error` naming the line
// that is not what an MTF unit holds there (nothing is given then).
int mtfSheet(const char *bytes, size_t len, std::string *sheet, std::vector<std::string> *reports, MtfError *error);
