// The conversion run backwards: the design sheet of a mech file, whose
// conversion gives the same file byte for byte, and the fields that no sheet
// can give. Each field is given back through the rule the converter applies
// to it: the decoders are run on every line printed for the header, and the
// text of every critical line is one that the classifier itself was seen to
// take for that catalogue row. What no line can give is reported with its
// offset in the file.
//
// State: each run works in a value of its own, on the heap, and learns the
// texts of the catalogue rows by running the classifier on a registry of its
// own; nothing of it outlives the call, and it leaves the console as it
// found it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "output/mecfile.h"

// One field of a mech file that no design sheet gives.
struct SheetProblem {
    size_t offset;  // of the field in the mech file
    std::string why;  // "<field> cannot be expressed on a sheet (<reason>)"
};

// The sheet of a mech file and what it could not carry.
struct MechSheet {
    std::string sheet;                  // the design sheet, CRLF line ends
    std::vector<SheetProblem> problem;  // every one, in offset order
};

// Writes into `result` the design sheet of the parsed mech file `view`. When
// every field can be expressed the sheet converts back to the same file and
// the result is 0. Otherwise the result is 1, `result->problem` names every
// field that cannot be expressed, and the sheet is the nearest one: it
// converts to a file that differs only in those fields. A weapon list entry
// or a slot that the nearest file lacks has a reason within its bytes, one
// that it gains has one within its list, and a count follows its entries.
int sheetFromMechFile(const MechFileView &view, MechSheet *result);
