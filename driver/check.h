// mepcheck's report on a sheet as data, for the program and for the page:
// every critical line with what it became, a line that became nothing with
// the nearest catalogue text and what differs, then the counts by kind, the
// lines not placed and a name that begins with a short code.
#pragma once

#include <string>
#include <vector>

#include "driver/run.h"

struct CheckLine {
    long sheetLine;
    std::string loc, item;   // shown quoted, blanks as middle dots
    std::string became;      // what it became, or "not recognised: ..."
    bool unrecognised;
    std::string suggestion;  // for an unrecognised line: the nearest text and what differs
    std::string text;        // the whole line as mepcheck prints it, without its line feed
};

struct CheckReport {
    std::vector<CheckLine> lines;      // one per critical line, in sheet order
    std::vector<std::string> summary;  // the closing lines: counts, the verdict, then what else is amiss
    int unrecognised;                  // lines not recognised
    int notPlaced;                     // lines recognised but not placed
    int status;                        // mepcheck's: 2 when a line was not recognised or the sheet has flaws, else 0
};

// Reports on the critical lines of the sheet `run` read, with its flaws; the
// code and name come from the run's record.
void checkDesign(const Conversion &run, CheckReport *report);
