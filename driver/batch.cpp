// Batch conversion: the duplicate-code rule and the report lines.
#include "driver/batch.h"

#include "base/console.h"

bool batchMayWrite(Batch *b, const char *sheet, int read) {
    if (read != 0) return false;
    auto earlier = b->written.find(Mech.Code);
    if (earlier == b->written.end()) return true;
    report("'%s' gives the code '%s' of '%s'; not written over it", sheet, Mech.Code, earlier->second.c_str());
    return false;
}

std::string batchRecord(Batch *b, const char *sheet, bool written, const SheetOutcome &outcome) {
    ++b->sheets;
    if (!written) {
        b->failed.push_back(sheet);
        return messageText(sheet) + ": failed";
    }
    b->written[Mech.Code] = sheet;
    int slots = 0;
    for (int loc = 0; loc < NumLocations; ++loc) slots += Mech.CritSlot[loc];
    std::string target = std::string(Mech.Code) + ".mec";
    return messageText(sheet) + " -> " + messageText(b->prefix.c_str()) + messageText(target.c_str()) + ": " +
           std::to_string(Mech.Weapons) + " weapons, " + std::to_string(slots) + " slots, " +
           std::to_string(outcome.unrecognised) + " critical lines not recognised";
}

std::vector<std::string> batchSummary(const Batch &b) {
    std::vector<std::string> lines;
    lines.push_back("Converted " + std::to_string(b.sheets - b.failed.size()) + " of " + std::to_string(b.sheets) +
                    " sheets");
    for (const std::string &f : b.failed) lines.push_back("Failed: " + messageText(f.c_str()));
    return lines;
}
