// A batch of conversions in one process, for mepbatch and the page: each
// sheet from the zero state, the rule that a code an earlier sheet of the
// batch gave is not written again, and the batch's report lines.
#pragma once

#include <unordered_map>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/os.h"
#include "driver/mtf.h"
#include "driver/run.h"

// A code the batch holds: the sheet it came from and the code itself.
struct HeldCode {
    std::string sheet, code;
};

// A file the batch wrote, and who it is on its file system once asked:
// `identity` holds only where `asked` and `found`.
struct WrittenFile {
    std::string code, sheet;
    bool asked = false, found = false;
    FileIdentity identity = {};
};

struct Batch {
    std::string prefix;  // shown before each file written: "out/" or ""
    // The codes held, by the key of their file's name (see osNameKey): two
    // codes whose files the system takes for one are one code here.
    std::unordered_map<std::string, HeldCode> written;
    std::vector<WrittenFile> files;   // the files written so far, for batchSameFile
    std::vector<std::string> failed;  // sheets, in batch order
    std::vector<std::string> warned;  // sheets written that may be missing something, in batch order
    std::vector<std::string> lost;    // MTF units written with losses, in batch order
    size_t sheets;                    // sheets taken so far
};

// What a sheet's report line says of it, taken from the run's record once
// its file is laid out.
struct SheetResult {
    std::string code;
    int weapons, slots, unrecognised;
    bool warned;        // its file may be missing something (mayBeMissing)
    bool lost = false;  // an MTF unit of which something did not reach the game (its sheet's report lines)
};
SheetResult sheetResult(const Conversion &run);

// After a sheet of the batch was read (`read` is readDesign's status, `code`
// the code its record holds), tells whether its file may be written: not
// when the sheet failed, nor when an earlier sheet gave its code or one
// whose file name the system takes for its own (on Windows "AB-1" and
// "ab-1"), with one line on standard error. A sheet that may be written
// holds its code from then on, unless
// batchRelease gives it up.
bool batchMayWrite(Batch *batch, const char *sheet, int read, const char *code);

// The sheet that holds the code `code` (or one whose file the system takes
// for its file), or nullptr when none does.
const HeldCode *batchHolder(const Batch &batch, const char *code);

// Gives up the code `code` a sheet holds, when its file could not be
// written. Only for a sheet that batchMayWrite let write: the same sheet may
// be named twice in a batch, and its second naming holds nothing.
void batchRelease(Batch *batch, const char *sheet, const std::string &code);

// For a front end that writes files: notes that the file of `code`, from
// `sheet`, now stands in the output folder under its name.
void batchWrote(Batch *batch, const char *sheet, const std::string &code);

// Whether the file that the code `code` of `sheet` would replace, which the
// output folder `folder` holds as `identity`, is one the batch wrote for
// another code (as on a disk whose names know no letter case); then says so
// on one line of standard error, and the sheet is not written. Who each file
// written is gets asked of the folder by its name the first time a file
// that exists is to be replaced, once a file: a batch into a folder that
// holds none of its files asks nothing.
bool batchSameFile(Batch *batch, int folder, const char *sheet, const char *code, const FileIdentity &identity);

// What became of one sheet of the batch up to its file: its report line's
// figures, whether it was read, and whether its file was written (or staged).
struct BatchSheet {
    SheetResult result;
    bool read, written;
};

// How a front end writes a sheet's file: `write` writes the record's file
// and gives 0, or 1 after one line on standard error; `settle`, when given,
// is told the code of each sheet read before the batch's rule is applied, so
// that writes still pending for that code can be finished first.
struct BatchWriter {
    int (*write)(void *context);
    void (*settle)(void *context, const char *code);
    void *context;
};

// The batch's sequence for its next sheet, which openDesign (whose status is
// `opened`) or openDesignBytes opened in `run`: reads it (with the warning
// of a sheet that has flaws, see warnFlaws), applies the rule of
// batchMayWrite, and when its file may be written has `writer` write it; a
// sheet whose file was not written gives up its code.
BatchSheet batchConvert(Batch *batch, Conversion *run, const char *sheet, int opened, const BatchWriter &writer);

// Records how the sheet ended (`written` when its file was written; a file
// written that may be missing something counts as warned of) and gives its
// report line: "SHEET -> CODE.mec: ..." or "SHEET: failed", with the sheet's
// and the output folder's names as pieces of their own.
PieceLine batchRecord(Batch *batch, const char *sheet, bool written, const SheetResult &result);

// The batch's closing lines: "Converted N of M sheets" (", K with
// warnings" added when some file written may be missing something, ", L
// with losses" when some unit written lost something), then one "Failed:
// SHEET" per failed sheet, one "Warned: SHEET" per sheet warned of and one
// "With losses: UNIT" per unit written with losses.
std::vector<PieceLine> batchSummary(const Batch &batch);

// The batch's exit status: 1 when a sheet failed, else 2 when a file was
// written that may be missing something or from a unit with losses, else 0.
int batchStatus(const Batch &batch);

// A sheet of a batch: named on the command line, or found in a folder.
struct BatchInput {
    std::string path;
    bool inFolder;  // then it is read only when it is a regular file
    bool regular;   // in a folder whose listing told that it is a regular file
};

// The sheets named by one argument, added to `sheets`: a folder gives every
// entry directly in it whose name ends in ".mep" or ".mtf" (an MTF unit) in
// any letter case, in name order; anything else is a sheet itself. False,
// after one line on standard error, for a folder that cannot be read or
// gives none.
bool batchInputs(const std::string &arg, std::vector<BatchInput> *sheets);

// True when a folder's entry is a sheet to read; otherwise says why not on
// one line of standard error (a link that leads nowhere, a FIFO, a device or
// a folder is never opened; one that takes the entry's place after this
// look is refused once open). An entry the listing told is a regular file
// needs no look: its open checks it all the same.
bool batchReadable(const BatchInput &sheet);

// Opens `sheet` for `run` as openDesign does, or an MTF unit through its
// design sheet, kept in `unitSheet`, with what it loses in `losses`; a
// folder's entry is checked again once open. With `strict` a unit that would
// lose something is refused (one line on standard error). Gives 0, or 1.
int batchOpen(Conversion *run, const BatchInput &sheet, bool strict, std::string *unitSheet, UnitLosses *losses);

// Whether two codes are alike but for the letter case of ASCII letters.
bool sameButCase(const std::string &a, const char *b);

// A number below CaseBuckets for a code, the same for any two codes that
// sameButCase calls alike, so that a set of codes can tell at once that it
// holds none alike.
constexpr unsigned CaseBuckets = 256;
unsigned caseBucket(const char *code);
