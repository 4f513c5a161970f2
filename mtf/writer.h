// From a mech file to an MTF unit: the unit file that the community's tools
// read, its slot names from the MTF name table.
#pragma once

#include <string>
#include <vector>

#include "output/mecfile.h"

// The MTF unit of the parsed mech file `view`, LF line ends. What a unit
// file has no place for (a continuation slot, a location of more than 12
// slot lines, a control byte in a text) is left out, one line in `problems`
// each, with the offset of its field in the mech file.
std::string mtfUnitOf(const MechFileView &view, std::vector<std::string> *problems);
