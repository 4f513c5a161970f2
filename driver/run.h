// The conversion run: reads a design sheet by its fixed line layout,
// classifies its 78 critical lines, fills the mech record and writes the mech
// file. The sheet comes from a file or from bytes in memory, and the mech file
// goes to a file or to bytes in memory, through the same reader and writer.
#pragma once

#include <cstddef>
#include <string>

#include "output/alloc.h"
#include "output/writer.h"
#include "record/mech.h"
#include "record/registry.h"
#include "sheet/classifier.h"
#include "sheet/header.h"
#include "sheet/layout.h"
#include "sheet/reader.h"

// One critical line as the run read it and what the classifier made of it.
struct CritLine {
    long sheetLine;  // its line number in the sheet, from 1
    char text[CritLineSize];   // the line as read
    Classified what;
    bool recognised;  // what isRecognised says of it
};

// What the run made of a sheet's critical lines, for tools that report on it.
struct SheetOutcome {
    CritLine crits[CritLines];
    int unrecognised;  // lines that isRecognised rejects
};

// What looks wrong with a sheet the run read, as data for every front end:
// a sheet that is not whole or not text, a code that names no plain file,
// critical lines that became nothing. The run writes the mech file all the
// same; flawWarning words these as the one warning line every program prints.
struct SheetFlaws {
    bool empty;            // not one byte of input before its end or a Ctrl-Z
    bool mechFile;         // the input begins as a mech file does
    bool mtfUnit;          // the input is an MTF unit (readsAsUnit)
    long nulLine;          // a line holding a NUL byte, or 0
    bool nulAfterCtrlZ;    // a NUL byte among the bytes after a Ctrl-Z that ended the input
    long lines;            // the last line the run read that holds input (at most lastCrit), 0 when none does
    long firstCrit, lastCrit;  // sheet lines of the first and the last critical line
    bool cut;              // the input ends before the last critical line
    long ctrlZLine;        // the line on which a Ctrl-Z ended the input, or 0
    bool afterCtrlZ;       // bytes follow that Ctrl-Z, unread
    bool emptyCode;        // the code is empty: the file is the hidden ".mec"
    bool nameHoldsCode;    // a code of one to three characters cut in place: the name read begins with it
    int notPlaced;         // critical lines recognised but not placed in the record
    int16_t notPlacedRows[CritLines];     // their rows (sheet line firstCrit + row), in sheet order
    int notListed;         // weapons past the weapon list's last entry: placed, but never fired
    long valueCut;         // a header or location line cut where more than blanks followed (its line), or 0
    int unrecognised;      // critical lines not recognised (see isRecognised)
    int16_t unrecognisedRows[CritLines];  // their rows, in sheet order
};

// The input is not text: NUL bytes, or a mech file's header where the sheet's text should be.
inline bool notText(const SheetFlaws &f) { return f.mechFile || f.nulLine != 0 || f.nulAfterCtrlZ; }

// True when the sheet has what flawWarning warns of: every flaw but the
// unrecognised lines (a sheet's typos have always been dropped silently) and
// the name that holds the code (the name as it has always been read).
bool hasFlaws(const SheetFlaws &f);

// True when a file written from the sheet may be missing something, so the
// run that wrote it ends with status 2: the sheet has flaws (hasFlaws), a
// critical line that is not blank was not recognised, a weapon was left out
// of the weapon list, or a line the header's values come from lost text to
// its width (each with the warning of its own).
inline bool mayBeMissing(const SheetFlaws &f) {
    return hasFlaws(f) || f.unrecognised > 0 || f.notListed > 0 || f.valueCut != 0;
}

// What the warning line of a sheet with flaws says after the sheet's name:
// "the sheet ends at line 30, before its 78 critical lines; ...", most
// important first. "" when hasFlaws is false.
std::string flawWarning(const SheetFlaws &f);

// The run's line buffers; each holds one sheet line.
struct SheetLines {
    char String[OtherLineSize];  // every line the run does not use
    char Name[LineSize], Origin[LineSize], TechBase[LineSize];
    char Value[NumHeaderLines][LineSize];  // the value lines, by row of HeaderLines
    char Location[NumArmour][LineSize];  // the location lines in sheet order (LocationLines)
    char M[CountLineSize];  // the count line
    char Crits[CritLines][CritLineSize];
    int critLen[CritLines];  // the length of each critical line as read
    char NameRead[LineSize];  // the name line as read; the decoders cut Name in place
    int nameLen;    // length of the name line as read
    long firstCrit; // sheet line of the first critical line
    long cutValueLine;  // the first header or location line cut where more than blanks followed, or 0
};

// One run's state, owned by its caller (it is large: keep it static or on
// the heap). Nothing of a run lives anywhere else, so runs of separate
// values never meet.
struct Conversion {
    rMech mech;              // the record the run fills
    ItemRegistry registry;   // what the classifier found on the critical lines
    SheetStream sheet;
    SheetLines lines;
    SheetOutcome outcome;  // each critical line and what it became
    Placement placement;   // the registry entries that found no place
    SheetFlaws flaws;      // what looks wrong with the sheet, once it is read
};

// Puts `run` at the zero state a run starts from: no record, no items. The
// open functions below begin with it.
void startRun(Conversion *run);

// Opens the sheet `sheetPath` for `run`, which starts afresh (startRun),
// whatever an earlier run left in it. Returns 0, or 1 after one line on
// standard error when it cannot be opened.
int openDesign(Conversion *run, const char *sheetPath);

// The same for a sheet a folder listing gave, which is never waited on nor
// taken as a terminal: anything but a regular file, though it took the
// sheet's place after the listing, is refused ("cannot read PATH: not a
// regular file (a FIFO)").
int openDesignEntry(Conversion *run, const char *sheetPath);

// Takes the sheet from `len` bytes in memory, named `name` in warnings, from
// the zero state; the bytes must outlive the run.
void openDesignBytes(Conversion *run, const char *name, const unsigned char *bytes, size_t len);

// The run's stages, in their order; each prints its console lines.
// readSheet reads every line the run uses (printing the count) and closes
// the sheet: 0, or 1 after one line on standard error when it cannot be read.
// classifySheet classifies the critical lines into the registry and fills
// run->outcome; completeRecord decodes the header into run->mech (printing code
// and name) and allocates the slots (printing the weapon and slot counts).
int readSheet(Conversion *run);
void classifySheet(Conversion *run);
void completeRecord(Conversion *run);

// The three stages in a row, on a sheet that openDesign or openDesignBytes
// opened (from the zero state), then run->flaws filled: 0, or 1 when the
// sheet cannot be read.
int readDesign(Conversion *run);

// Fills run->flaws from a read, classified and completed sheet.
void judgeSheet(Conversion *run);

// True when what `run` read is an MTF unit, not a sheet: it begins as one
// (beginsAsUnit) and reads as no whole sheet (it ends before its last
// critical line, a critical line was not recognised, or the code is empty).
// A whole sheet whose first line, which nothing reads, begins as a unit's is
// a sheet. Known once the header is decoded, before the slots are allocated.
bool readsAsUnit(const Conversion &run);

// Prints the sheet's warning line on standard error when it has flaws:
// "<program>: NAME.mep: " and flawWarning's text.
void warnFlaws(const Conversion &run);

// Puts the mech file of the completed record into `file` in memory, exactly
// as SaveMech would write it, with the same console lines. A code holding
// '/' is refused as SaveMech refuses it. Returns 0, or 1 after one line on
// standard error.
int mechFileBytes(Conversion *run, MechFile *file);

// The whole conversion of the design `name`: clears the console, reads
// `name`.mep (the name used unchanged; see sheetPathOf in base/names.h) into
// `run`, warns of its flaws and writes <Code>.mec in the current directory.
// Returns 0; 2 when the file was written but may be missing something
// (mayBeMissing); or 1 after one line on standard error.
int convertDesign(Conversion *run, const char *name);

// The same conversion from the sheet's bytes to the mech file's bytes, with
// the same console lines and diagnostics; `name` names the sheet in warnings.
int convertBytes(Conversion *run, const char *name, const unsigned char *sheet, size_t len, MechFile *file);

// True when a critical line says what the converter made of it: it was
// registered, its item text is blank, or it is a continuation slot (item
// number 0 with the text of an item that only a numbered line registers).
bool isRecognised(const CritLine &line);
