// The way back from a mech file to a design sheet: the sheet whose conversion
// gives the same file byte for byte, and the fields that no sheet can give.
#pragma once

#include <cstddef>
#include <string>

#include "output/mecfile.h"

// One field of a mech file that no design sheet gives.
struct SheetProblem {
    size_t offset;  // of the field in the mech file
    char why[200];  // "<field> cannot be expressed on a sheet (<reason>)"
};

constexpr int MaxProblems = 256;

struct SheetResult {
    std::string sheet;  // the design sheet, CRLF line ends
    int problems;       // entries of `problem`, in offset order
    SheetProblem problem[MaxProblems];
};

// Writes into `result` the design sheet of the parsed mech file `view`. When
// every field can be expressed the sheet converts back to the same file and
// the result is 0. Otherwise the result is 1, `result->problem` names every
// field that cannot be expressed, and the sheet is the nearest one: it
// converts to a file that differs only in those fields.
int sheetFromMechFile(const MechFileView &view, SheetResult *result);
