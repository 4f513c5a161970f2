// mepbatch [-o OUTDIR] SHEET|DIR ...: converts many design sheets in one
// process, each from the zero state and with the converter's own code, so
// every <Code>.mec is byte for byte what mep2mec writes for that sheet.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "driver/console.h"
#include "driver/mech.h"
#include "driver/run.h"
#include "output/writer.h"

namespace {

bool endsWith(const std::string &s, const char *tail) {
    size_t n = strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The sheets named by one argument: a folder gives every .mep directly in it,
// in name order; anything else is a sheet itself.
bool collect(const std::string &arg, std::vector<std::string> &sheets) {
    struct stat st;
    if (stat(arg.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        sheets.push_back(arg);
        return true;
    }
    DIR *dir = opendir(arg.c_str());
    if (dir == nullptr) {
        report("cannot read the folder '%s': %s", arg.c_str(), strerror(errno));
        return false;
    }
    std::vector<std::string> names;
    while (dirent *e = readdir(dir)) {
        std::string name = e->d_name;
        struct stat entry;
        std::string path = (endsWith(arg, "/") ? arg : arg + "/") + name;
        if (endsWith(name, ".mep") && stat(path.c_str(), &entry) == 0 && S_ISREG(entry.st_mode))
            names.push_back(path);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    sheets.insert(sheets.end(), names.begin(), names.end());
    return true;
}

int usage() {
    fprintf(stderr, "usage: mepbatch [-o OUTDIR] SHEET|DIR ...\n");
    return 1;
}

}  // namespace

int main(int argc, char **argv) {
    ProgramName = "mepbatch";
    consoleOpen(ConsoleMode::Silent);
    std::string outDir;
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        std::string opt = argv[first];
        if (opt == "--") {
            ++first;
            break;
        }
        if (opt != "-o" || first + 1 >= argc) return usage();
        outDir = argv[++first];
    }
    if (first >= argc) return usage();

    int out = AT_FDCWD;
    if (!outDir.empty() && (out = open(outDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) < 0) {
        report("cannot open the output folder '%s': %s", outDir.c_str(), strerror(errno));
        return 1;
    }
    const std::string prefix = outDir.empty() ? "" : endsWith(outDir, "/") ? outDir : outDir + "/";

    std::vector<std::string> sheets;
    bool argsOk = true;
    for (int i = first; i < argc; ++i) argsOk = collect(argv[i], sheets) && argsOk;

    std::map<std::string, std::string> written;  // code -> the sheet it came from
    std::vector<std::string> failed;
    static SheetOutcome outcome;
    for (const std::string &sheet : sheets) {
        bool ok = readDesign(sheet.c_str(), &outcome) == 0;
        std::string target = std::string(Mech.Code) + ".mec";
        if (ok) {
            auto earlier = written.find(Mech.Code);
            if (earlier != written.end()) {
                report("'%s' gives the code '%s' of '%s'; not written over it", sheet.c_str(), Mech.Code,
                       earlier->second.c_str());
                ok = false;
            } else {
                ok = SaveMech(out) == 0;
                if (ok) written[Mech.Code] = sheet;
            }
        }
        if (!ok) {
            failed.push_back(sheet);
            printf("%s: failed\n", sheet.c_str());
            continue;
        }
        int slots = 0;
        for (int loc = 0; loc < NumLocations; ++loc) slots += Mech.CritSlot[loc];
        printf("%s -> %s%s: %d weapons, %d slots, %d critical lines not recognised\n", sheet.c_str(), prefix.c_str(),
               target.c_str(), Mech.Weapons, slots, outcome.unrecognised);
    }

    printf("Converted %zu of %zu sheets\n", sheets.size() - failed.size(), sheets.size());
    if (!failed.empty()) {
        printf("Failed:");
        for (const std::string &f : failed) printf(" %s", f.c_str());
        printf("\n");
    }
    if (fflush(stdout) != 0 || ferror(stdout)) {
        report("cannot write standard output: %s", strerror(errno));
        return 1;
    }
    return failed.empty() && argsOk ? 0 : 1;
}
