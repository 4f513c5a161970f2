// mepbatch [-o OUTDIR] [--] SHEET|DIR ...: converts many design sheets in one
// process, each from the zero state and with the converter's own code, so
// every <Code>.mec is byte for byte what mep2mec writes for that sheet.
#include <algorithm>
#include <iterator>
#include <cerrno>
#include <cstdint>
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
#include "driver/mtf.h"
#include "driver/run.h"
#include "output/writer.h"

namespace {

// Prints one line of the batch's report: on a console as Unicode (the file
// names may hold any character), elsewhere its bytes.
void printLine(const PieceLine &line) {
    static const bool console = osStdoutIsTerminal();
    std::string text = joinPieces(line);
    text += '\n';
    if (console)
        osTerminalWrite(text.data(), text.size());
    else
        fwrite(text.data(), 1, text.size(), stdout);
}

// The open group of sheets: each file written under its temporary name,
// then one sync makes the group's files durable before they take their
// names, and the group's report lines follow.
struct Group {
    Batch *batch;
    Conversion *run;  // the batch's run, whose record each file is made of
    int dir;          // the output folder
    bool strict;      // a sheet that may be missing something is not written
    struct Entry {
        const std::string *sheet;
        SheetResult result;
        Replacement *staged;  // nullptr when the sheet failed before its file was written
    };
    std::vector<Entry> entries;
    Replacement staged[MaxPending];
    size_t used = 0;             // replacements taken
    Replacement *last = nullptr;  // the one the last sheet took, or nullptr
    const char *current = nullptr;  // the sheet being converted
    bool synced = true;           // every group so far made durable
    // The case buckets of the codes of the staged entries, one bit each.
    uint64_t stagedCodes[CaseBuckets / 64] = {};

    bool done[MaxPending];  // of the group being finished: each staged file renamed

    // Renames the group's files, prints its lines and starts a new group.
    void finish() {
        Replacement *files[MaxPending];
        size_t n = 0;
        for (const Entry &e : entries)
            if (e.staged != nullptr) files[n++] = e.staged;
        auto lines = [](void *group) { static_cast<Group *>(group)->printLines(); };
        synced = finishGroup(files, n, dir, done, lines, this) == 0 && synced;
        entries.clear();
        used = 0;
        std::fill(std::begin(stagedCodes), std::end(stagedCodes), 0);
    }

    bool mayHoldCode(unsigned bucket) const { return (stagedCodes[bucket / 64] >> bucket % 64 & 1) != 0; }

    // The group's lines, once its files have their names.
    void printLines() {
        size_t k = 0;
        for (const Entry &e : entries) {
            bool written = e.staged != nullptr && done[k++];
            if (e.staged != nullptr && !written) batchRelease(batch, e.sheet->c_str(), e.result.code);
            if (written) batchWrote(batch, e.sheet->c_str(), e.result.code);
            printLine(batchRecord(batch, e.sheet->c_str(), written, e.result));
        }
        // The group's lines are out before the next group begins, and before
        // a signal can end the batch: it has reported every file it replaced.
        fflush(stdout);
    }

    // Takes a sheet's outcome; a full group is finished.
    void add(const std::string *sheet, const SheetResult &result, Replacement *file) {
        entries.push_back({sheet, result, file});
        if (file == nullptr) return;
        const unsigned bucket = caseBucket(result.code.c_str());
        stagedCodes[bucket / 64] |= uint64_t{1} << bucket % 64;
        if (++used == MaxPending) finish();
    }
};

// For batchConvert: the record's file staged in the group's next replacement,
// unless the file it would replace is one the batch wrote for another code.
int stageTo(void *context) {
    Group *g = static_cast<Group *>(context);
    if (g->strict && mayBeMissing(g->run->flaws)) {
        reportOf(FileName{g->run->sheet.name}, ": not written: --strict and a sheet that may be missing something");
        return 1;
    }
    // One look at the file, for the batch's rule and then for the replace.
    EntryLook look;
    osLookAtEntry(g->dir, osCodeFileName(g->run->mech.Code, ".mec").c_str(), &look);
    if (look.exists && batchSameFile(g->batch, g->dir, g->current, g->run->mech.Code, look.identity)) return 1;
    g->last = &g->staged[g->used];
    return stageMech(&g->run->mech, g->run->registry, g->last, g->dir, &look);
}

// A sheet that gives the code of a sheet of the open group waits for that
// group: a code is taken only once its file is written. So does one whose
// code differs from it only in letter case, which on some disks names the
// same file: once that file has its name, the system can tell.
void settleFor(void *context, const char *code) {
    Group *g = static_cast<Group *>(context);
    if (!g->mayHoldCode(caseBucket(code))) return;
    for (const Group::Entry &e : g->entries)
        if (e.staged != nullptr && sameButCase(e.result.code, code)) return g->finish();
}

const ProgramHelp Help = {
    "Usage: mepbatch [--strict] [-o OUTDIR] [--] SHEET|DIR ...",
    "Converts many design sheets in one process, writing each <Code>.mec byte\n"
    "for byte as mep2mec would, into OUTDIR or the current directory; an MTF\n"
    "unit (.mtf) goes through its sheet, as mtf2mep prints it. A folder means\n"
    "every .mep and .mtf (in any letter case) directly in it, in name order. A\n"
    "sheet whose code an earlier sheet of the batch gave is not written, nor one\n"
    "whose file the system takes for that code's (Windows takes AB-1.mec and\n"
    "ab-1.mec for one file). A unit of which something cannot reach the game is\n"
    "written and counted as one with losses; with --strict neither such a unit\n"
    "nor a sheet that may be missing something is written, and each counts as\n"
    "failed. Status 1 when any failed, else 2 when a file was written from a\n"
    "sheet that may be missing something (the converter's status 2) or from a\n"
    "unit with losses, else 0.\n"};

}  // namespace

int main(int argc, char **argv) {
    startProgram("mepbatch", argc, &argv);
    consoleOpen(ConsoleMode::Silent);
    const char *outValue = nullptr;
    bool strict = false;
    const Option options[] = {{"--strict", &strict, nullptr}, {"-o", nullptr, &outValue}};
    std::vector<const char *> args(static_cast<size_t>(argc));
    Parsed parsed = parseArguments(argc, argv, Help, options, 2, 1, args.size(), args.data());
    if (parsed != Parsed::Ok) return finishProgram(parsed == Parsed::Done ? 0 : 1);
    args.erase(std::find(args.begin(), args.end(), nullptr), args.end());
    const std::string outDir = outValue != nullptr ? outValue : "";

    int out = CurrentFolder;
    if (outValue != nullptr && (out = osOpenFolder(outValue)) < 0) {
        report("cannot open the output folder '%s': %s", outDir.c_str(), strerror(errno));
        return 1;
    }
    static Batch batch;
    batch.prefix = outDir.empty() ? "" : osJoinPath(outDir, "");

    std::vector<BatchInput> sheets;
    bool argsOk = true;
    for (const char *arg : args) argsOk = batchInputs(arg, &sheets) && argsOk;

    static Conversion run;
    static std::string unitSheet;  // the sheet of an MTF unit, in memory
    static Group group;
    group.batch = &batch;
    group.run = &run;
    group.dir = out;
    group.strict = strict;
    for (const BatchInput &sheet : sheets) {
        const char *path = sheet.path.c_str();
        if (!batchReadable(sheet)) {
            group.add(&sheet.path, SheetResult{}, nullptr);
            continue;
        }
        UnitLosses losses;
        int opened = batchOpen(&run, sheet, strict, &unitSheet, &losses);
        group.last = nullptr;
        group.current = path;
        BatchSheet converted = batchConvert(&batch, &run, path, opened, {stageTo, settleFor, &group});
        converted.result.lost = losses.any();
        group.add(&sheet.path, converted.result, converted.written ? group.last : nullptr);
    }
    group.finish();
    for (const PieceLine &line : batchSummary(batch)) printLine(line);
    return finishProgram(!argsOk || !group.synced ? 1 : batchStatus(batch));
}
