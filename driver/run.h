// The conversion run: reads <name>.mep by its fixed line layout, classifies
// its 78 critical lines, fills the mech record and writes <Code>.mec.
#pragma once

#include "sheet/classifier.h"

constexpr int CritLines = 78;

// One critical line as the run read it and what the classifier made of it.
struct CritLine {
    long sheetLine;  // its line number in the sheet, from 1
    char text[30];   // the line as read
    Classified what;
};

// What the run made of a sheet's critical lines, for tools that report on it.
struct SheetOutcome {
    CritLine crits[CritLines];
    int unrecognised;  // lines that isRecognised rejects
};

// Puts the mech record and the item registry back to their zero start state,
// so that one process can convert several sheets.
void resetConversion();

// From the zero state, reads the sheet `sheetPath`, classifies its critical
// lines, completes the mech record and allocates its slots, printing the
// run's lines up to the slot counts; fills `outcome` when one is given.
// Returns 0, or 1 after one line on standard error when the sheet cannot be
// read. The mech file is then SaveMech's to write.
int readDesign(const char *sheetPath, SheetOutcome *outcome = nullptr);

// The whole conversion of the design `name`: clears the console, reads
// `name`.mep (the name used unchanged) and writes <Code>.mec in the current
// directory. Returns 0, or 1 after one line on standard error.
int convertDesign(const char *name);

// True when a critical line says what the converter made of it: it was
// registered, its item text is blank, or it is a continuation slot (item
// number 0 with the text of an item that only a numbered line registers).
bool isRecognised(const CritLine &line);
