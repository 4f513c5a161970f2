// Fuzz target: arbitrary bytes as an MTF unit file. The reader either
// refuses them with a line and a reason, or gives a sheet that the sheet
// printer printed whole and that converts into a well-formed mech file; it
// never crashes, and no input makes it loop (a pass over the bytes). A unit
// read whole is cut too, as a download may be: every cut is refused, gives
// the whole unit's sheet, or says something the whole unit does not.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "convert.h"
#include "mtf/sheet.h"
#include "mtf/unit.h"
#include "output/mecfile.h"

namespace {

constexpr size_t MaxCutUnit = 16 << 10;

// Whether every value the sheet reads stands before the first location
// section, as in every unit file tools write: then a cut that keeps the
// sections whole keeps every value whole too. `lastSection` is the line of
// the last section's header: a cut before it lacks a section.
bool valuesBeforeSections(const char *bytes, size_t size, long *lastSection) {
    MtfUnit unit;
    MtfError error{};
    if (readMtfUnit(bytes, size, &unit, &error) != 0) return false;
    *lastSection = 0;
    for (long line : unit.sectionLine) *lastSection = std::max(*lastSection, line);
    long first = 0;
    for (long line : unit.sectionLine)
        if (line != 0 && (first == 0 || line < first)) first = line;
    long last = 0;
    for (const MtfValue *v : {&unit.chassis, &unit.clanName, &unit.model, &unit.config, &unit.techBase, &unit.era,
                              &unit.mass, &unit.engine, &unit.structure, &unit.myomer, &unit.gyro, &unit.cockpit,
                              &unit.heatSinks, &unit.walk, &unit.jump, &unit.armour, &unit.weapons})
        last = std::max(last, v->line);
    for (const MtfValue &v : unit.armourValue) last = std::max(last, v.line);
    for (const MtfWeaponLine &w : unit.weaponLines) last = std::max(last, w.line);
    return last < first;
}

void checkCut(const char *bytes, size_t cut, const std::string &whole, const std::vector<std::string> &wholeReports) {
    std::string sheet;
    std::vector<std::string> reports;
    MtfError error{};
    UnitLosses losses;
    if (mtfSheet(bytes, cut, &sheet, &reports, &error, &losses) != 0) {
        if (error.line < 1 || error.why[0] == 0) fuzz::breach("a cut file was refused without its line and reason");
        return;
    }
    if (sheet == whole) return;
    for (const std::string &r : reports)
        if (std::find(wholeReports.begin(), wholeReports.end(), r) == wholeReports.end()) {
            if (!losses.any()) fuzz::breach("a cut file's report lines are not counted as losses");
            return;
        }
    fuzz::breach("a cut of a unit changes its sheet without a word", std::to_string(cut).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
    const char *bytes = reinterpret_cast<const char *>(data);
    std::string sheet;
    std::vector<std::string> reports;
    MtfError error{};
    UnitLosses losses;
    if (mtfSheet(bytes, size, &sheet, &reports, &error, &losses) != 0) {
        if (error.line < 1 || error.why[0] == 0) fuzz::breach("a file was refused without its line and reason");
        if (!sheet.empty()) fuzz::breach("a refused file gave a sheet");
        return 0;
    }
    for (const std::string &r : reports)
        if (r.empty() || r.find('\n') != std::string::npos) fuzz::breach("a report that is not one line", r);
    if (losses.total() != static_cast<int>(reports.size())) fuzz::breach("the losses do not count the report lines");
    std::string mec;
    if (fuzz::convertSheet(sheet, &mec) != 0) fuzz::breach("the sheet of a unit does not convert");
    MechFileView view;
    MechFileError bad{};
    if (parseMechFile(reinterpret_cast<const unsigned char *>(mec.data()), mec.size(), &view, &bad) != 0)
        fuzz::breach("the sheet of a unit converts to a malformed file", bad.why);
    // The cuts from the last section on (one before it lacks a section): after
    // each line and inside it, of a unit of a size tools write.
    long lastSection = 0;
    if (size > MaxCutUnit || !valuesBeforeSections(bytes, size, &lastSection)) return 0;
    size_t from = 0;
    for (long line = 1; line < lastSection && from < size; ++line) {
        const char *end = static_cast<const char *>(memchr(bytes + from, '\n', size - from));
        from = end != nullptr ? static_cast<size_t>(end - bytes) + 1 : size;
    }
    if (from > 0) checkCut(bytes, from - 1, sheet, reports);
    while (from < size) {
        const char *end = static_cast<const char *>(memchr(bytes + from, '\n', size - from));
        size_t to = end != nullptr ? static_cast<size_t>(end - bytes) : size;
        checkCut(bytes, from + (to - from) / 2, sheet, reports);
        if (to < size) checkCut(bytes, to + 1, sheet, reports);
        from = to + 1;
    }
    return 0;
}
