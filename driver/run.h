// The conversion run: reads <name>.mep by its fixed line layout, classifies
// its 78 critical lines, fills the mech record and writes <Code>.mec.
#pragma once

// Puts the mech record and the item registry back to their zero start state,
// so that one process can convert several sheets (the tests do).
void resetConversion();

// Converts the design `name` (the sheet is `name`.mep, used unchanged) from
// the zero state: clears the console, prints the run's lines on standard
// output and writes the mech file. Returns 0, or 1 after one line on standard
// error when the sheet cannot be read or the mech file cannot be written.
int convertDesign(const char *name);
