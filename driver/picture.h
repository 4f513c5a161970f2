// Where a sheet's critical lines put its items, for the record sheet picture
// of a conversion: which entry of the written file each line became.
#pragma once

#include "driver/run.h"
#include "output/mecfile.h"
#include "render/svg.h"

// Fills `sheet` from the run's critical lines and the file `view` it wrote:
// each location's lines in sheet order, each given the first entry of its
// location's slot list that holds its item and no earlier line took; a line
// with item number 0, an item text and no entry of its own continues the
// item above it.
void sheetSlotsOf(const SheetOutcome &outcome, const MechFileView &view, SheetSlots *sheet);
