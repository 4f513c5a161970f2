// In-process conversion for the round-trip fuzz targets: a sheet's bytes in,
// the mech file's bytes out, through a memory-backed scratch directory made on
// first use and removed at exit.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/console.h"
#include "driver/mech.h"
#include "driver/run.h"

namespace fuzz {

[[noreturn]] inline void breach(const char *what, const std::string &detail = "") {
    fprintf(stderr, "invariant broken: %s %s\n", what, detail.c_str());
    abort();
}

inline char Scratch[64];

inline void removeScratch() {
    if (chdir(Scratch) == 0) {
        unlink("f.mep");
        unlink("g.mep");
    }
    rmdir(Scratch);
}

// Converts `sheet` as the design "f" would be; gives the conversion's status
// and, when a file was written, its bytes in `mec` (the file is removed).
inline int convertSheet(const std::string &sheet, std::string *mec) {
    int home = open(".", O_RDONLY | O_DIRECTORY);
    if (Scratch[0] == 0) {
        snprintf(Scratch, sizeof Scratch, "%s/mec2mep-fuzz-XXXXXX", access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        if (mkdtemp(Scratch) == nullptr) breach("cannot make a scratch directory");
        atexit(removeScratch);
        consoleOpen(ConsoleMode::Silent);
    }
    if (chdir(Scratch) != 0) breach("cannot enter the scratch directory");
    FILE *f = fopen("f.mep", "wb");
    if (f == nullptr || fwrite(sheet.data(), 1, sheet.size(), f) != sheet.size() || fclose(f) != 0)
        breach("cannot write f.mep");
    // The conversion's warnings would drown the fuzzer's own lines.
    static int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    fflush(stderr);
    int saved = dup(STDERR_FILENO);
    dup2(quiet, STDERR_FILENO);
    int status = convertDesign("f");
    fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    mec->clear();
    if (status == 0) {
        std::string name = std::string(Mech.Code) + ".mec";
        FILE *in = fopen(name.c_str(), "rb");
        if (in == nullptr) breach("no mech file", name);
        char buf[4096];
        for (size_t got; (got = fread(buf, 1, sizeof buf, in)) > 0;) mec->append(buf, got);
        fclose(in);
        unlink(name.c_str());
    }
    if (fchdir(home) != 0) breach("cannot return from the scratch directory");
    close(home);
    return status;
}

}  // namespace fuzz
