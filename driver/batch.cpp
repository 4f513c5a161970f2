// Batch conversion: the duplicate-code rule and the report lines.
#include "driver/batch.h"

#include "base/console.h"

SheetResult sheetResult(const SheetOutcome &outcome) {
    SheetResult r = {Mech.Code, Mech.Weapons, 0, outcome.unrecognised};
    for (int loc = 0; loc < NumLocations; ++loc) r.slots += Mech.CritSlot[loc];
    return r;
}

bool batchMayWrite(Batch *b, const char *sheet, int read) {
    if (read != 0) return false;
    auto earlier = b->written.find(Mech.Code);
    if (earlier == b->written.end()) {
        b->written[Mech.Code] = sheet;
        return true;
    }
    report("'%s' gives the code '%s' of '%s'; not written over it", sheet, Mech.Code, earlier->second.c_str());
    return false;
}

void batchRelease(Batch *b, const char *sheet, const std::string &code) {
    auto held = b->written.find(code);
    if (held != b->written.end() && held->second == sheet) b->written.erase(held);
}

std::string batchRecord(Batch *b, const char *sheet, bool written, const SheetResult &r) {
    ++b->sheets;
    if (!written) {
        b->failed.push_back(sheet);
        return messageText(sheet) + ": failed";
    }
    std::string target = r.code + ".mec";
    return messageText(sheet) + " -> " + messageText(b->prefix.c_str()) + messageText(target.c_str()) + ": " +
           std::to_string(r.weapons) + " weapons, " + std::to_string(r.slots) + " slots, " +
           std::to_string(r.unrecognised) + " critical lines not recognised";
}

std::string batchRecord(Batch *b, const char *sheet, bool written, const SheetOutcome &outcome) {
    return batchRecord(b, sheet, written, sheetResult(outcome));
}

std::vector<std::string> batchSummary(const Batch &b) {
    std::vector<std::string> lines;
    lines.push_back("Converted " + std::to_string(b.sheets - b.failed.size()) + " of " + std::to_string(b.sheets) +
                    " sheets");
    for (const std::string &f : b.failed) lines.push_back("Failed: " + messageText(f.c_str()));
    return lines;
}
