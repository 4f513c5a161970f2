// mepbatch [-o OUTDIR] [--] SHEET|DIR ...: converts many design sheets in one
// process, each from the zero state and with the converter's own code, so
// every <Code>.mec is byte for byte what mep2mec writes for that sheet.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/os.h"
#include "base/program.h"
#include "base/replace.h"
#include "record/mech.h"
#include "driver/batch.h"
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
    if (!osIsFolder(arg.c_str())) {
        sheets.push_back(arg);
        return true;
    }
    std::vector<FolderEntry> entries;
    if (osListFolder(arg.c_str(), ".mep", &entries) != 0) {
        report("cannot read the folder '%s': %s", arg.c_str(), strerror(errno));
        return false;
    }
    std::vector<std::string> names;
    for (const FolderEntry &e : entries)
        if (e.kind == EntryKind::Regular) names.push_back((endsWith(arg, "/") ? arg : arg + "/") + e.name);
    std::sort(names.begin(), names.end());
    sheets.insert(sheets.end(), names.begin(), names.end());
    return true;
}

const ProgramHelp Help = {
    "Usage: mepbatch [-o OUTDIR] [--] SHEET|DIR ...",
    "Converts many design sheets in one process, writing each <Code>.mec byte\n"
    "for byte as mep2mec would, into OUTDIR or the current directory. A folder\n"
    "means every .mep directly in it, in name order. A sheet whose code an\n"
    "earlier sheet of the batch gave is not written. Status 1 when any failed.\n"};

}  // namespace

int main(int argc, char **argv) {
    startProgram("mepbatch", argc, &argv);
    consoleOpen(ConsoleMode::Silent);
    const char *outValue = nullptr;
    const Option options[] = {{"-o", nullptr, &outValue}};
    std::vector<const char *> args(static_cast<size_t>(argc));
    Parsed parsed = parseArguments(argc, argv, Help, options, 1, 1, args.size(), args.data());
    if (parsed != Parsed::Ok) return finishProgram(parsed == Parsed::Done ? 0 : 1);
    args.erase(std::find(args.begin(), args.end(), nullptr), args.end());
    const std::string outDir = outValue != nullptr ? outValue : "";

    int out = CurrentFolder;
    if (outValue != nullptr && (out = osOpenFolder(outValue)) < 0) {
        report("cannot open the output folder '%s': %s", outDir.c_str(), strerror(errno));
        return 1;
    }
    static Batch batch;
    batch.prefix = outDir.empty() ? "" : endsWith(outDir, "/") ? outDir : outDir + "/";

    std::vector<std::string> sheets;
    bool argsOk = true;
    for (const char *arg : args) argsOk = collect(arg, sheets) && argsOk;

    // Sheets go in groups: each file written under its temporary name, then one
    // sync makes the group's files durable before they take their names.
    static Conversion run;
    static Replacement staged[MaxPending];
    struct Entry {
        const std::string *sheet;
        SheetResult result;
        Replacement *staged;  // nullptr when the sheet failed before its file was written
    };
    std::vector<Entry> group;
    bool synced = true;
    auto finish = [&] {
        Replacement *files[MaxPending];
        size_t n = 0;
        for (const Entry &e : group)
            if (e.staged != nullptr) files[n++] = e.staged;
        bool done[MaxPending];
        synced = finishGroup(files, n, out, done) == 0 && synced;
        size_t k = 0;
        for (const Entry &e : group) {
            bool written = e.staged != nullptr && done[k++];
            if (e.staged != nullptr && !written) batchRelease(&batch, e.sheet->c_str(), e.result.code);
            printf("%s\n", batchRecord(&batch, e.sheet->c_str(), written, e.result).c_str());
        }
        group.clear();
    };
    size_t used = 0;
    for (const std::string &sheet : sheets) {
        int read = openDesign(&run, sheet.c_str()) != 0 || readDesign(&run) != 0;
        Replacement *file = &staged[used];
        if (!batchMayWrite(&batch, sheet.c_str(), read)) {
            file = nullptr;
        } else if (stageMech(file, out) != 0) {
            batchRelease(&batch, sheet.c_str(), Mech.Code);
            file = nullptr;
        }
        group.push_back({&sheet, sheetResult(run.outcome), file});
        if (file != nullptr && ++used == MaxPending) {
            finish();
            used = 0;
        }
    }
    finish();
    for (const std::string &line : batchSummary(batch)) printf("%s\n", line.c_str());
    return finishProgram(batch.failed.empty() && argsOk && synced ? 0 : 1);
}
