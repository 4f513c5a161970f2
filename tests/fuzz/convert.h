// In-process conversion for the round-trip fuzz targets: a sheet's bytes in,
// the mech file's bytes out, in memory, with the run's lines and warnings
// dropped.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/console.h"
#include "driver/run.h"

namespace fuzz {

[[noreturn]] inline void breach(const char *what, const std::string &detail = "") {
    fprintf(stderr, "invariant broken: %s %s\n", what, detail.c_str());
    abort();
}

// Converts `sheet` in `run`; gives the conversion's status and, when it
// made a file, its bytes in `mec`.
inline int convertSheet(Conversion *run, const std::string &sheet, std::string *mec) {
    static MechFile file;
    static const ConsoleSink Drop = {nullptr, nullptr, nullptr};
    consoleOpen(ConsoleMode::Silent);
    consoleCapture(&Drop);
    int status = convertBytes(run, "f.mep", reinterpret_cast<const unsigned char *>(sheet.data()), sheet.size(), &file);
    consoleCapture(nullptr);
    mec->assign(reinterpret_cast<const char *>(file.bytes), status == 0 ? static_cast<size_t>(file.len) : 0);
    return status;
}

// The same in a run of this file's own.
inline int convertSheet(const std::string &sheet, std::string *mec) {
    static Conversion run;  // large
    return convertSheet(&run, sheet, mec);
}

}  // namespace fuzz
