// The MTF bridge at the level of the run: a unit file converted into its
// mech file in memory, through its design sheet, and a mech file's unit
// checked by converting it back.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "mtf/unit.h"
#include "output/mecfile.h"
#include "output/writer.h"

// The mech file of the unit file of `len` bytes, in `file`, through its
// sheet (mtfSheet) and the conversion of that sheet (convertBytes, with its
// console lines and warnings), `name` naming the unit in those. The reports
// of what cannot reach the game go to `reports`. Returns 0; 1 with `error`
// set (line > 0) for a file that is no unit, or with line 0 after the
// conversion's one line on standard error.
int mtfMechFile(const char *name, const char *bytes, size_t len, MechFile *file, std::vector<std::string> *reports,
                MtfError *error);

// The MTF unit of the parsed mech file `view` into `unit`, and in
// `differences` every field of the file that does not come back when the
// unit is converted again (by mtf2mep's sheet and mep2mec's run, silently),
// with its offset; the writer's own problems come first. Returns 0 when the
// file comes back byte for byte, else 1.
int mtfUnitChecked(const MechFileView &view, std::string *unit, std::vector<std::string> *differences);
