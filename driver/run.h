// The conversion run: reads a design sheet by its fixed line layout,
// classifies its 78 critical lines, fills the mech record and writes the mech
// file. The sheet comes from a file or from bytes in memory, and the mech file
// goes to a file or to bytes in memory, through the same reader and writer.
#pragma once

#include <cstddef>

#include "output/writer.h"
#include "sheet/classifier.h"
#include "sheet/layout.h"
#include "sheet/reader.h"

// One critical line as the run read it and what the classifier made of it.
struct CritLine {
    long sheetLine;  // its line number in the sheet, from 1
    char text[CritLineSize];   // the line as read
    Classified what;
};

// What the run made of a sheet's critical lines, for tools that report on it.
struct SheetOutcome {
    CritLine crits[CritLines];
    int unrecognised;  // lines that isRecognised rejects
};

// The run's line buffers; each holds one sheet line.
struct SheetLines {
    char String[OtherLineSize];  // every line the run does not use
    char Name[LineSize], Origin[LineSize], TechBase[LineSize], Type[LineSize], Tons[LineSize];
    char EngineType[LineSize], HeatSinkType[LineSize], StructType[LineSize], ArmourType[LineSize];
    char Walk[LineSize], Jump[LineSize], HS[LineSize];
    char Location[NumArmour][LineSize];  // the location lines in sheet order (LocationLines)
    char M[CountLineSize];  // the count line
    char Crits[CritLines][CritLineSize];
    int nameLen;    // length of the name line as read
    long firstCrit; // sheet line of the first critical line
};

// One run's state, owned by its caller (it is large: keep it static or on
// the heap). The mech record and the item registry it fills are the
// process-wide Mech and Registry.
struct Conversion {
    SheetStream sheet;
    SheetLines lines;
    SheetOutcome outcome;  // each critical line and what it became
};

// Puts the mech record and the item registry back to their zero start state,
// so that one process can convert several sheets.
void resetConversion();

// Opens the sheet `sheetPath` for `run`, from the zero state. Returns 0, or 1
// after one line on standard error when it cannot be opened.
int openDesign(Conversion *run, const char *sheetPath);

// Takes the sheet from `len` bytes in memory, named `name` in warnings, from
// the zero state; the bytes must outlive the run.
void openDesignBytes(Conversion *run, const char *name, const unsigned char *bytes, size_t len);

// The run's stages, in their order; each prints its console lines.
// readSheet reads every line the run uses (printing the count) and closes
// the sheet: 0, or 1 after one line on standard error when it cannot be read.
// classifySheet classifies the critical lines into the registry and fills
// run->outcome; completeRecord decodes the header into Mech (printing code
// and name) and allocates the slots (printing the weapon and slot counts).
int readSheet(Conversion *run);
void classifySheet(Conversion *run);
void completeRecord(Conversion *run);

// The three stages in a row, on a sheet that openDesign or openDesignBytes
// opened (from the zero state): 0, or 1 when the sheet cannot be read.
int readDesign(Conversion *run);

// Puts the mech file of the completed record into `file` in memory, exactly
// as SaveMech would write it, with the same console lines. A code holding
// '/' is refused as SaveMech refuses it. Returns 0, or 1 after one line on
// standard error.
int mechFileBytes(MechFile *file);

// The whole conversion of the design `name`: clears the console, reads
// `name`.mep (the name used unchanged) and writes <Code>.mec in the current
// directory. Returns 0, or 1 after one line on standard error.
int convertDesign(const char *name);

// The same conversion from the sheet's bytes to the mech file's bytes, with
// the same console lines and diagnostics; `name` names the sheet in warnings.
int convertBytes(Conversion *run, const char *name, const unsigned char *sheet, size_t len, MechFile *file);

// True when a critical line says what the converter made of it: it was
// registered, its item text is blank, or it is a continuation slot (item
// number 0 with the text of an item that only a numbered line registers).
bool isRecognised(const CritLine &line);
