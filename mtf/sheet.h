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

// What a report line says of the unit, for front ends that show how much
// of a unit reached the game.
enum class MtfLoss : int8_t {
    Item,       // an item or slot the game does not get: left free or left out
    Kind,       // a construction kind or tech base the sheet has no word for
    Placement,  // an item placed otherwise than the unit has it (split, rear-facing, part of one, armored)
    Clan,       // Clan items on the Inner Sphere rows of the same name
    Text,       // the name or the code changed to fit the sheet
    Block,      // the weapons block disagrees with the slot lines, or the weapon list is full
};
constexpr int MtfLossKinds = 6;

// The report lines of a unit counted by what they say.
struct UnitLosses {
    int lines[MtfLossKinds] = {};
    int of(MtfLoss kind) const { return lines[static_cast<int>(kind)]; }
    int total() const {
        int n = 0;
        for (int k : lines) n += k;
        return n;
    }
    // Something of the unit did not reach the game as the unit has it.
    bool any() const { return total() > 0; }
};

// The sheet of a unit and what could not reach the game.
struct UnitSheet {
    SheetDescription sheet;
    std::vector<std::string> reports;  // one line each, without the file's name
    UnitLosses losses;                 // the same lines, counted
};

// Fills `out` with the sheet of `unit`. Reports (`out->reports`) name the
// location and slots, or the file's line, of each loss, one line per item
// and location: equipment the catalogue lacks, a Clan unit's tech and its
// Clan items (named), an Inner Sphere unit without a year (tech base 0), engine, gyro, cockpit, structure, armour or heat sink
// kinds the sheet has no word for, a tripod's centre leg, patchwork armour,
// an item split over two locations (placed whole in one), a rear-facing
// weapon outside the torsos (mounted forward), a weapons block that
// disagrees with the slot lines, a name character that code page 437 lacks
// or a control character. Returns 0, or 1 with `error` naming the line whose
// value is no value of its kind or none the game holds (a mass that is no
// number or has no row of internal structure, a walk, jump or heat sink
// count over 255, a config that is no body).
int unitSheet(const MtfUnit &unit, UnitSheet *out, MtfError *error);

// The item text of a critical line that the converter reads as row `row` of
// `kind`, rear-mounted when `rear`: the catalogue's own form.
const char *sheetItemText(ItemKind kind, int row, bool rear);

// The whole way from the `len` bytes of a unit file to its design sheet
// (CRLF line ends) and its reports, counted in `losses` when given: 0, or 1
// with `error` naming the line that is not what an MTF unit holds there
// (nothing is given then).
int mtfSheet(const char *bytes, size_t len, std::string *sheet, std::vector<std::string> *reports, MtfError *error,
             UnitLosses *losses = nullptr);
