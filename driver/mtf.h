// The MTF bridge at the level of the run: a unit file converted into its
// mech file in memory, through its design sheet, and a mech file's unit
// checked by converting it back.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "driver/run.h"
#include "mtf/sheet.h"
#include "mtf/unit.h"
#include "output/mecfile.h"
#include "output/writer.h"

// The mech file of the unit file of `len` bytes, in `file`, through its
// sheet (mtfSheet, into `sheet`) and the conversion of that sheet in `run`
// (convertBytes, with its
// console lines and warnings), `name` naming the unit in those. The reports
// of what cannot reach the game go to `reports`. Returns 0; 1 with `error`
// set (line > 0) for a file that is no unit, or with line 0 after the
// conversion's one line on standard error.
int mtfMechFile(Conversion *run, std::string *sheet, const char *name, const char *bytes, size_t len, MechFile *file,
                std::vector<std::string> *reports, MtfError *error);

// The MTF unit of the parsed mech file `view` into `unit`, and in
// `differences` every field of the file that does not come back when the
// unit is converted again (by mtf2mep's sheet and mep2mec's run, silently),
// with its offset; the writer's own problems come first. The way back is a
// run of its own: the caller's runs, console mode and sink are as they were.
// Returns 0 when the file comes back byte for byte, else 1.
int mtfUnitChecked(const MechFileView &view, std::string *unit, std::vector<std::string> *differences);

// True when `path` names an MTF unit file: its name ends in ".mtf", in any
// letter case.
bool isUnitFile(const char *path);

// Opens the unit file `path` for `run` as openDesign opens a sheet: reads
// it, prints what cannot reach the game ("PATH: ..." one line each) on
// standard error, counted in `losses` when given, and opens its design
// sheet from memory, held in `sheet`, which must outlive the run. Returns
// 0, or 1 after one line on standard error for a file that cannot be read
// or is no MTF unit ("PATH: line N: ..."), the run then at its zero state.
int openUnit(Conversion *run, const char *path, std::string *sheet, UnitLosses *losses = nullptr);

// The same for a unit file a folder listing gave, refused as openDesignEntry
// refuses a sheet.
int openUnitEntry(Conversion *run, const char *path, std::string *sheet, UnitLosses *losses = nullptr);

// The same for a unit file's `len` bytes in memory, named `name` in the
// lines; `bytes` may go once it returns.
int openUnitBytes(Conversion *run, const char *name, const char *bytes, size_t len, std::string *sheet,
                  UnitLosses *losses = nullptr);
