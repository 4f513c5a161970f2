// The conversion run over the design sheet's line layout.
#include "driver/run.h"

#include "mtf/unit.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "base/formatter.h"
#include "base/names.h"
#include "record/mech.h"
#include "output/alloc.h"
#include "mtf/unit.h"
#include "output/writer.h"
#include "sheet/classifier.h"
#include "sheet/decoders.h"
#include "sheet/reader.h"

namespace {

template <int N>
int readLine(Conversion *run, char (&buffer)[N]) {
    return readString(buffer, N, &run->sheet);
}

void skipLines(Conversion *run, int n) {
    for (int i = 0; i < n; ++i) readLine(run, run->lines.String);
}

// The buffer of a header line the run reads: the name, origin and year
// lines, and the value lines of HeaderLines; nullptr for every other line
// before the location lines, which is read into the spare one.
char *headerBuffer(SheetLines &l, int line) {
    if (line == NameLine) return l.Name;
    if (line == OriginLine) return l.Origin;
    if (line == YearLine) return l.TechBase;
    const int row = headerLineIndex(line);
    return row >= 0 ? l.Value[row] : nullptr;
}

// The header and the location lines, up to the count line.
void readHeader(Conversion *run) {
    SheetLines &l = run->lines;
    l.cutValueLine = 0;
    for (int line = TitleLine; line < FirstLocationLine; ++line) {
        char *buffer = headerBuffer(l, line);
        if (buffer == nullptr) {
            readLine(run, l.String);
            continue;
        }
        int len = readString(buffer, LineSize, &run->sheet);
        if (run->sheet.cutHeldText && l.cutValueLine == 0) l.cutValueLine = line;
        if (line == NameLine) {
            l.nameLen = len - 1;
            memcpy(l.NameRead, l.Name, sizeof l.NameRead);
        }
    }
    for (auto &line : l.Location) {
        readLine(run, line);
        if (run->sheet.cutHeldText && l.cutValueLine == 0) l.cutValueLine = run->sheet.line - 1;
    }
}

// Armour entries and structure values from the location lines, as the
// layout assigns them.
void decodeLocations(rMech *mech, const SheetLines &l) {
    for (int i = 0; i < NumArmour; ++i) {
        const LocationLine &row = LocationLines[i];
        mech->Armour[row.armour] = getArmour(l.Location[i]);
        if (row.structure >= 0) mech->Struct[row.structure] = getStruct(l.Location[i]);
    }
}

// The header fields: the tech base, the code and name, and the value lines.
// The fields a sheet does not give (gyro, cockpit, sensors, myomer, the null
// signature, hatchet, BAP, ECM, computer, Artemis and CASE) stay as the reset
// of openDesign left them: zero, until allocation sets the hatchet and CASE.
void decodeHeader(rMech *mech, SheetLines &l) {
    mech->TechBase = getTechBase(l.Origin, l.TechBase);
    // Both texts are cut from the name line, which holds what the record's texts hold.
    static_assert(sizeof l.Name == sizeof mech->Code && sizeof l.Name == sizeof mech->Name);
    const size_t codeLen = copyText(mech->Code, sizeof mech->Code, getCode(l.Name));
    const size_t nameLen = copyText(mech->Name, sizeof mech->Name, getName(l.Name, l.nameLen));
    // "code name"
    char line[sizeof mech->Code + sizeof mech->Name + 1];
    char *at = putBytes(line, mech->Code, codeLen);
    *at++ = ' ';
    at = putBytes(at, mech->Name, nameLen);
    *at++ = '\n';
    consoleWrite(line, static_cast<size_t>(at - line));
    for (int i = 0; i < NumHeaderLines; ++i) mech->*HeaderLines[i].field = headerValue(HeaderLines[i], l.Value[i]);
}

}  // namespace

// The rest of the run's value is filled whole by its stages (the sheet's
// buffers as they are read, the outcome, the placement and the flaws)
// before anything reads it.
void startRun(Conversion *run) {
    run->mech = rMech{};
    run->registry = ItemRegistry{};
}

bool isRecognised(const CritLine &line) {
    const Classified &c = line.what;
    if (c.kind != ItemKind::None) return true;
    const char *item = strlen(line.text) > CritTextColumn ? line.text + CritTextColumn : "";
    if (item[strspn(item, " ")] == 0) return true;
    return c.number == 0 && isItemText(item);
}

int openDesign(Conversion *run, const char *sheetPath) {
    startRun(run);
    if (openSheet(&run->sheet, sheetPath) != 0) {
        reportOf("cannot open '", FileName{sheetPath}, "': ", strerror(errno));
        return 1;
    }
    return 0;
}

int openDesignEntry(Conversion *run, const char *sheetPath) {
    startRun(run);
    const char *kind = nullptr;
    if (openSheetEntry(&run->sheet, sheetPath, &kind) == 0) return 0;
    if (kind != nullptr)
        reportOf("cannot read '", FileName{sheetPath}, "': not a regular file (", kind, ")");
    else
        reportOf("cannot open '", FileName{sheetPath}, "': ", strerror(errno));
    return 1;
}

void openDesignBytes(Conversion *run, const char *name, const unsigned char *bytes, size_t len) {
    startRun(run);
    openSheetBytes(&run->sheet, name, bytes, len);
}

int readSheet(Conversion *run) {
    SheetLines &l = run->lines;
    readHeader(run);
    readLine(run, l.M);
    int16_t count = static_cast<int16_t>(ConvertString(l.M));
    char line[24];
    char *end = putDecimal(line, count);
    *end++ = '\n';
    consoleWrite(line, static_cast<size_t>(end - line));
    skipLines(run, count > 0 ? count : 0);
    skipLines(run, SkippedAfterCount);
    l.firstCrit = run->sheet.line;
    for (int row = 0; row < CritLines; ++row) l.critLen[row] = readLine(run, l.Crits[row]) - 1;
    closeSheet(&run->sheet);
    if (run->sheet.error != 0) {
        reportOf("cannot read '", FileName{run->sheet.name}, "': ", strerror(run->sheet.error));
        return 1;
    }
    return 0;
}

void classifySheet(Conversion *run) {
    SheetOutcome &outcome = run->outcome;
    outcome.unrecognised = 0;
    for (int row = 0; row < CritLines; ++row) {
        CritLine &line = outcome.crits[row];
        line.sheetLine = run->lines.firstCrit + row;
        memcpy(line.text, run->lines.Crits[row], sizeof line.text);
        readCrit(&run->registry, run->lines.Crits[row], run->lines.critLen[row], &line.what);
        line.recognised = isRecognised(line);
        if (!line.recognised) ++outcome.unrecognised;
    }
}

void completeRecord(Conversion *run) {
    decodeLocations(&run->mech, run->lines);
    decodeHeader(&run->mech, run->lines);
    // An MTF unit read as a sheet has one warning line saying what it is
    // (see flawWarning), not one for each of its lines that finds no place.
    allocCrits(&run->mech, run->registry, &run->placement, readsAsUnit(*run));
    // The weapon count, then ">count" of each location's slots, each on its line.
    if (!consoleShows()) return;
    char counts[24 * (1 + NumLocations)];
    char *at = putDecimal(counts, listOf(run->registry, ItemKind::Weapon).count);
    for (int loc = 0; loc < NumLocations; ++loc) {
        *at++ = '>';
        at = putDecimal(at, run->mech.CritSlot[loc]);
        *at++ = '\n';
    }
    consoleWrite(counts, static_cast<size_t>(at - counts));
}

int readDesign(Conversion *run) {
    if (readSheet(run) != 0) return 1;
    classifySheet(run);
    completeRecord(run);
    judgeSheet(run);
    return 0;
}

int mechFileBytes(Conversion *run, MechFile *file) {
    if (refusedCode(run->mech.Code)) return 1;
    prepareRecord(&run->mech, run->registry);
    layOut(run->mech, file);
    return 0;
}

int convertDesign(Conversion *run, const char *name) {
    consoleClear();
    // The sheet's name has no length limit of its own: the system's applies.
    const std::string path = sheetPathOf(name);
    int status = openDesign(run, path.c_str()) != 0 || readDesign(run) != 0 ? 1 : 0;
    if (status == 0) warnFlaws(*run);
    if (status == 0) status = SaveMech(&run->mech, run->registry);
    return status == 0 && mayBeMissing(run->flaws) ? 2 : status;
}

int convertBytes(Conversion *run, const char *name, const unsigned char *sheet, size_t len, MechFile *file) {
    consoleClear();
    openDesignBytes(run, name, sheet, len);
    if (readDesign(run) != 0) return 1;
    warnFlaws(*run);
    return mechFileBytes(run, file);
}
