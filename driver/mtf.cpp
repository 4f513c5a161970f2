// MTF units converted in memory, and the round trip of a mech file through one.
#include "driver/mtf.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "base/console.h"
#include "base/formatter.h"
#include "base/load.h"
#include "driver/run.h"
#include "mtf/sheet.h"
#include "mtf/writer.h"
#include "output/format.h"

namespace {

// Converts MTF units by turning them into a design sheet in memory and handing that to the
// ordinary sheet conversion. mtfMechFile goes all the way to a mech file, while openUnit,
// openUnitEntry and openUnitBytes stop once the sheet is opened in the run. mtfUnitChecked starts
// from a mech file instead: it writes a unit, sends it back through mtfMechFile with the console
// diverted, and lets compare list what changed.
void differs(std::vector<std::string> *out, size_t offset, const char *field, int was, int is) {
    out->push_back(formatString("offset %zu: %s %d does not come back from an MTF unit (it gives %d)", offset, field,
                                was, is));
}

// Every field of `a` that `b` does not hold alike, with its offset in `a`.
void compare(const MechFileView &a, const MechFileView &b, std::vector<std::string> *out) {
    size_t entries = 0;
    for (int n : a.slots) entries += static_cast<size_t>(n);
    // Laid out from the sizes of `a` alone, so each offset reported points into the original file
    // even where `b` has other lengths.
    const FileLayout l = layoutOf(a.nameLen, a.codeLen, static_cast<size_t>(a.weapons), entries);
    // The header numbers before the texts (the tech base), the texts, then those after.
    auto numbers = [&](bool afterTexts) {
        for (const HeaderField &h : HeaderFields)
            if (h.afterTexts == afterTexts && a.*h.view != b.*h.view)
                differs(out, headerOffset(l, h), h.name, a.*h.view, b.*h.view);
    };
    numbers(false);
    // Lengths are compared first, so memcmp runs only when both names have the same length.
    if (a.nameLen != b.nameLen || memcmp(a.name, b.name, a.nameLen) != 0) {
        out->push_back(formatString("offset %zu: the name does not come back from an MTF unit", l.name));
    }
    if (a.codeLen != b.codeLen || memcmp(a.code, b.code, a.codeLen) != 0) {
        out->push_back(formatString("offset %zu: the code does not come back from an MTF unit", l.code));
    }
    numbers(true);
    for (int i = 0; i < NumArmour; ++i)
        if (a.armour[i] != b.armour[i]) differs(out, l.armour + i, "armour", a.armour[i], b.armour[i]);
    for (int i = 0; i < NumLocations; ++i)
        if (a.structure[i] != b.structure[i]) differs(out, l.structure + i, "structure", a.structure[i], b.structure[i]);
    for (size_t i = 0; i < TypeCodes; ++i)
        if (a.types[i] != b.types[i]) differs(out, l.types + i, (std::string(TypeFields[i].name) + " type").c_str(), a.types[i], b.types[i]);
    // Entries are compared one by one only when the counts agree; otherwise entry i of one list
    // need not have a partner in the other.
    if (a.weapons != b.weapons) {
        differs(out, l.weapons, "weapon count", a.weapons, b.weapons);
    } else {
        for (int i = 0; i < a.weapons; ++i)
            if (a.weapon[i].type != b.weapon[i].type || a.weapon[i].loc != b.weapon[i].loc) {
                // The 1 skips the count byte ahead of the list, so entry 2 begins at l.weapons + 1
                // + 2 * WeaponEntry.
                out->push_back(formatString("offset %zu: weapon list entry %d (row %d at location %d) does not come "
                                            "back from an MTF unit (it gives row %d at %d)",
                                            l.weapons + 1 + WeaponEntry * i, i, a.weapon[i].type, a.weapon[i].loc,
                                            b.weapon[i].type, b.weapon[i].loc));
            }
    }
    size_t at = l.slots;
    for (int loc = 0; loc < NumLocations; ++loc) {
        bool same = a.slots[loc] == b.slots[loc] &&
                    memcmp(a.slot[loc], b.slot[loc], sizeof(MechSlot) * static_cast<size_t>(a.slots[loc])) == 0;
        if (!same) {
            // Finds the first slot that differs. Where one list is the beginning of the other, j
            // stops at the shorter length: with 3 slots against 2 equal ones, j is 2 and the
            // missing side is shown as 'none'.
            int j = 0;
            while (j < a.slots[loc] && j < b.slots[loc] && memcmp(&a.slot[loc][j], &b.slot[loc][j], sizeof(MechSlot)) == 0) ++j;
            const char *was = j < a.slots[loc] ? slotText(a.slot[loc][j]) : nullptr;
            const char *is = j < b.slots[loc] ? slotText(b.slot[loc][j]) : nullptr;
            out->push_back(formatString("offset %zu: the %d slots of %s do not come back from an MTF unit (it gives "
                                        "%d; the first to differ is slot %d, '%s' against '%s')",
                                        at, a.slots[loc], locationCode(loc), b.slots[loc], j,
                                        was != nullptr ? was : "none", is != nullptr ? is : "none"));
        }
        // Steps over this location's count byte and its slots in `a`, whether or not they matched;
        // a location with 3 slots moves `at` by 1 + 3 * SlotEntry.
        at += 1 + SlotEntry * static_cast<size_t>(a.slots[loc]);
    }
}

}  // namespace

int mtfMechFile(Conversion *run, std::string *sheet, const char *name, const char *bytes, size_t len, MechFile *file,
                std::vector<std::string> *reports, MtfError *error) {
    if (mtfSheet(bytes, len, sheet, reports, error) != 0) return 1;
    // The unit itself was read, so a failure from here on belongs to its sheet. mtfUnitChecked
    // tells the two apart by whether the line is above 0.
    error->line = 0;
    return convertBytes(run, name, reinterpret_cast<const unsigned char *>(sheet->data()), sheet->size(), file);
}

namespace {

// The way back of a unit: a run of its own, on the heap, so that the
// caller's run and console are left as they are.
struct WayBack {
    Conversion run;
    std::string sheet;
    MechFile file;
};

}  // namespace

int mtfUnitChecked(const MechFileView &view, std::string *unit, std::vector<std::string> *differences) {
    // Cleared before mtfUnitOf, which is handed the same list: anything it adds there makes the
    // result 1 even when compare finds nothing.
    differences->clear();
    *unit = mtfUnitOf(view, differences);
    // The way back runs silently: its lines and warnings are not this program's.
    const ConsoleSink quiet = {nullptr, nullptr, nullptr};  // drops both
    const ConsoleState caller = consoleDivert(ConsoleMode::Captured, &quiet);
    std::unique_ptr<WayBack> back(new WayBack());
    std::vector<std::string> reports;
    MtfError error{};
    int status = mtfMechFile(&back->run, &back->sheet, "unit", unit->data(), unit->size(), &back->file, &reports, &error);
    // Restored before the status is looked at, so the early returns below also leave the caller's
    // console as it was.
    consoleRestore(caller);
    if (status != 0) {
        differences->push_back(formatString("the unit does not convert back (%s)",
                                            error.line > 0 ? error.why.c_str() : "its sheet is refused"));
        return 1;
    }
    std::unique_ptr<MechFileView> again(new MechFileView());
    MechFileError bad{};
    if (parseMechFile(back->file.bytes, static_cast<size_t>(back->file.len), again.get(), &bad) != 0) {
        differences->push_back("the unit converts to a file that is not well formed");
        return 1;
    }
    compare(view, *again, differences);
    return differences->empty() ? 0 : 1;
}

bool isUnitFile(const char *path) {
    size_t len = strlen(path);
    // Keeps the subtraction below from wrapping around on a path shorter than the ending.
    if (len < 4) return false;
    // ".mtf" in any letter case.
    for (size_t i = 0; i < 4; ++i) {
        char c = path[len - 4 + i];
        // Folds only A to Z, so the result does not depend on the locale: "X.MtF" passes.
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != ".mtf"[i]) return false;
    }
    return true;
}

int openUnit(Conversion *run, const char *path, std::string *sheet, UnitLosses *losses) {
    // openUnitBytes starts the run again; starting it here, with the losses cleared, means a
    // failed load does not leave those of an earlier unit.
    startRun(run);
    if (losses != nullptr) *losses = UnitLosses{};
    std::string bytes;
    if (loadFile(path, MaxMtfFile, &bytes) != 0) return 1;
    return openUnitBytes(run, path, bytes.data(), bytes.size(), sheet, losses);
}

// Same path as openUnit, except that the bytes come through loadEntry.
int openUnitEntry(Conversion *run, const char *path, std::string *sheet, UnitLosses *losses) {
    startRun(run);
    if (losses != nullptr) *losses = UnitLosses{};
    std::string bytes;
    if (loadEntry(path, MaxMtfFile, &bytes) != 0) return 1;
    return openUnitBytes(run, path, bytes.data(), bytes.size(), sheet, losses);
}

int openUnitBytes(Conversion *run, const char *name, const char *bytes, size_t len, std::string *sheet,
                  UnitLosses *losses) {
    startRun(run);
    std::vector<std::string> reports;
    MtfError error{};
    // On failure the one diagnostic names the unit's line, the gathered reports are not shown, and
    // no design is opened.
    if (mtfSheet(bytes, len, sheet, &reports, &error, losses) != 0) {
        reportOf(FileName{name}, ": line ", error.line, ": ", error.why);
        return 1;
    }
    for (const std::string &line : reports) reportOf(FileName{name}, ": ", line);
    // The design is opened from the caller's `sheet`, not from the unit's bytes, which openUnit
    // and openUnitEntry drop on return.
    openDesignBytes(run, name, reinterpret_cast<const unsigned char *>(sheet->data()), sheet->size());
    return 0;
}
