// Fuzz target: arbitrary bytes as a design sheet, converted in-process from
// the zero state in a scratch directory. After each input the written mech
// file must be well formed and exactly as long as the record says, and
// nothing else may be left behind; any breach aborts.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "record/mech.h"
#include "driver/run.h"
#include "output/mecfile.h"

namespace {

char Scratch[64];  // made on the first input, removed at exit
int Home = -1;     // the fuzzer's own directory, where its corpus paths point

[[noreturn]] void breach(const char *what, const char *detail = "") {
    fprintf(stderr, "invariant broken: %s %s\n", what, detail);
    abort();
}

void removeScratch() {
    if (chdir(Scratch) == 0) unlink("f.mep");
    rmdir(Scratch);
}

void enterScratch() {
    Home = open(".", O_RDONLY | O_DIRECTORY);
    if (Scratch[0] == 0) {
        // Memory-backed when there is one: every input creates and removes files.
        snprintf(Scratch, sizeof Scratch, "%s/mep2mec-fuzz-XXXXXX", access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        if (mkdtemp(Scratch) == nullptr) breach("cannot make a scratch directory");
        atexit(removeScratch);
        // The run's console lines are not what is checked here.
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    if (chdir(Scratch) != 0) breach("cannot enter the scratch directory");
}

void leaveScratch() {
    if (fchdir(Home) != 0) breach("cannot return from the scratch directory");
    close(Home);
}

// Names in the scratch directory other than the sheet; the first in `first`.
int strayFiles(char *first, size_t size) {
    int n = 0;
    DIR *d = opendir(".");
    while (dirent *e = readdir(d)) {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..") || !strcmp(e->d_name, "f.mep")) continue;
        if (n++ == 0) snprintf(first, size, "%s", e->d_name);
    }
    closedir(d);
    return n;
}

void checkOne(const unsigned char *data, size_t size) {
    FILE *sheet = fopen("f.mep", "wb");
    if (sheet == nullptr || fwrite(data, 1, size, sheet) != size || fclose(sheet) != 0) breach("cannot write f.mep");

    static Conversion run;  // large
    int status = convertDesign(&run, "f");
    fflush(stdout);

    char stray[256] = "";
    if (strchr(run.mech.Code, '/') != nullptr) {
        if (status != 1) breach("a code holding '/' was not refused");
        if (strayFiles(stray, sizeof stray) != 0) breach("a refused code left a file:", stray);
        return;
    }
    char name[64];
    snprintf(name, sizeof name, "%s.mec", run.mech.Code);
    // 2: written, though the sheet may miss something; the file is checked all the same.
    if (status != 0 && status != 2) breach("the run failed for", name);

    static unsigned char file[4096];
    int fd = open(name, O_RDONLY);
    if (fd < 0) breach("no mech file", name);
    ssize_t len = read(fd, file, sizeof file);
    close(fd);
    unlink(name);

    MechFileView view;
    MechFileError error{};
    if (parseMechFile(file, static_cast<size_t>(len), &view, &error) != 0) breach("malformed mech file:", error.why);
    size_t slots = 0;
    for (int n : view.slots) slots += static_cast<size_t>(n);
    size_t expected = 70 + strlen(run.mech.Name) + strlen(run.mech.Code) + 2 * static_cast<size_t>(view.weapons) + 4 * slots;
    if (static_cast<size_t>(len) != expected) breach("length is not 70 + n + c + 2W + 4S for", name);
    size_t marker[4];
    sectionMarkers(view, marker);
    for (size_t m : marker)
        if (file[m] != 127) breach("a section marker is not where the format puts it in", name);
    if (view.weapons != run.mech.Weapons) breach("weapon count differs from the record");
    if (strayFiles(stray, sizeof stray) != 0) breach("a file was left behind:", stray);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
    enterScratch();
    checkOne(data, size);
    leaveScratch();
    return 0;
}
