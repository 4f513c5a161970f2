// Batch conversion: the duplicate-code rule and the report lines.
#include "driver/batch.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/console.h"
#include "base/formatter.h"

// Sums the critical slots over all locations. `lost` keeps its default of false here, so a caller
// that knows of a unit's losses has to set it before batchRecord reads it.
SheetResult sheetResult(const Conversion &run) {
    const rMech &mech = run.mech;
    SheetResult r = {mech.Code, mech.Weapons, 0, run.outcome.unrecognised, mayBeMissing(run.flaws)};
    for (int loc = 0; loc < NumLocations; ++loc) r.slots += mech.CritSlot[loc];
    return r;
}

namespace {

// An ASCII letter in lower case; any other byte as it is.
char foldCase(char c) { return static_cast<char>(c | (c >= 'A' && c <= 'Z' ? 0x20 : 0)); }

// The key a code is held by: its file's name as the system compares names.
std::string codeKey(const std::string &code) { return osNameKey(osCodeFileName(code.c_str(), ".mec")); }

// The line that refuses the code `code` of `sheet`, whose file is that of
// the code `earlier` of `earlierSheet`.
void refuseCode(const char *sheet, const char *code, const std::string &earlier, const std::string &earlierSheet) {
    // The codes differ in spelling when only their file names clash, so the second message names
    // both codes. With equal codes one is enough.
    if (earlier == code)
        reportOf("'", FileName{sheet}, "' gives the code '", code, "' of '", FileName{earlierSheet.c_str()},
                 "'; not written over it");
    else
        reportOf("'", FileName{sheet}, "' gives the code '", code, "', whose file on this system is that of the code '",
                 earlier, "' of '", FileName{earlierSheet.c_str()}, "'; not written over it");
}

}  // namespace

bool batchMayWrite(Batch *b, const char *sheet, int read, const char *code) {
    if (read != 0) return false;
    const std::string key = codeKey(code);
    auto earlier = b->written.find(key);
    if (earlier == b->written.end()) {
        // The code is held before its file is written, so a failed write has to be followed by
        // batchRelease or later sheets with this code would be refused.
        b->written[key] = {sheet, code};
        return true;
    }
    refuseCode(sheet, code, earlier->second.code, earlier->second.sheet);
    return false;
}

// The pointer leads into the map: it outlives later insertions but not the batchRelease that
// erases its entry.
const HeldCode *batchHolder(const Batch &b, const char *code) {
    auto held = b.written.find(codeKey(code));
    return held != b.written.end() ? &held->second : nullptr;
}

void batchRelease(Batch *b, const char *sheet, const std::string &code) {
    auto held = b->written.find(codeKey(code));
    // A matching key alone is not enough. Where "AB-1" and "ab-1" share a key, giving up "ab-1"
    // must not drop the hold another sheet has on "AB-1".
    if (held != b->written.end() && held->second.sheet == sheet && held->second.code == code) b->written.erase(held);
}

void batchWrote(Batch *b, const char *sheet, const std::string &code) {
    WrittenFile f;
    f.code = code;
    f.sheet = sheet;
    b->files.push_back(std::move(f));
}

bool batchSameFile(Batch *b, int folder, const char *sheet, const char *code, const FileIdentity &identity) {
    for (WrittenFile &f : b->files) {
        // `asked` is set even when the lookup finds nothing, so each written file is looked up at
        // most once and a missing one is passed over from then on.
        if (!f.asked) {
            f.found = osEntryIdentity(folder, osCodeFileName(f.code.c_str(), ".mec").c_str(), &f.identity);
            f.asked = true;
        }
        // `identity` is compared only once `found` is known to be true, and needs both numbers,
        // since a file number is unique only within its device. An equal code is no clash here;
        // repeats of a code are batchMayWrite's to refuse.
        if (!f.found || f.identity.device != identity.device || f.identity.file != identity.file || f.code == code)
            continue;
        refuseCode(sheet, code, f.code, f.sheet);
        return true;
    }
    return false;
}

BatchSheet batchConvert(Batch *b, Conversion *run, const char *sheet, int opened, const BatchWriter &writer) {
    // readDesign runs only when the open succeeded; either failure leaves `read` at 1, and
    // batchMayWrite then holds no code for the sheet.
    int read = opened != 0 || readDesign(run) != 0;
    if (read == 0) warnFlaws(*run);
    if (read == 0 && writer.settle != nullptr) writer.settle(writer.context, run->mech.Code);
    bool mayWrite = batchMayWrite(b, sheet, read, run->mech.Code);
    bool written = mayWrite && writer.write(writer.context) == 0;
    // The test of `mayWrite` matters when one sheet is named twice: the second naming is refused,
    // yet its sheet and code match the held entry, so releasing here would drop the first naming's
    // hold.
    if (mayWrite && !written) batchRelease(b, sheet, run->mech.Code);
    return {sheetResult(*run), read == 0, written};
}

PieceLine batchRecord(Batch *b, const char *sheet, bool written, const SheetResult &r) {
    // Counted before the failure branch, so `sheets` is never less than the number of failures
    // recorded here, which batchSummary subtracts from it.
    ++b->sheets;
    PieceLine line;
    line.reserve(4);  // the sheet, " -> ", the folder and the file's text
    line.push_back({messageText(sheet), true});
    if (!written) {
        b->failed.push_back(sheet);
        addPiece(&line, ": failed");
        return line;
    }
    // A written sheet can be on both lists; a failed one has returned above and is on neither.
    if (r.warned) b->warned.push_back(sheet);
    if (r.lost) b->lost.push_back(sheet);
    // The file by the name it got, as the system shows it.
    std::string target = osCodeFileName(r.code.c_str(), ".mec");
    addPiece(&line, " -> ");
    if (!b->prefix.empty()) line.push_back({messageText(b->prefix.c_str()), true});
    // ": W weapons, S slots, U critical lines not recognised" after the name.
    char counts[3 * 24 + 64];
    // The lengths passed are those of the texts, 2 + 10 + 8 + 30 = 50 bytes, which fit the 64 set
    // aside beside 24 for each number. Change a text and its length together. No terminator is
    // needed, as the append below takes the length from `at`.
    char *at = putBytes(putDecimal(putBytes(counts, ": ", 2), r.weapons), " weapons, ", 10);
    at = putBytes(putDecimal(at, r.slots), " slots, ", 8);
    at = putBytes(putDecimal(at, r.unrecognised), " critical lines not recognised", 30);
    std::string text = messageText(target.c_str());
    text.append(counts, static_cast<size_t>(at - counts));
    addPiece(&line, text);
    return line;
}

std::vector<PieceLine> batchSummary(const Batch &b) {
    std::vector<PieceLine> lines;
    // With 5 sheets, 1 failed and 2 warned of, this line reads "Converted 4 of 5 sheets, 2 with
    // warnings".
    std::string converted =
        "Converted " + std::to_string(b.sheets - b.failed.size()) + " of " + std::to_string(b.sheets) + " sheets";
    if (!b.warned.empty()) converted += ", " + std::to_string(b.warned.size()) + " with warnings";
    if (!b.lost.empty()) converted += ", " + std::to_string(b.lost.size()) + " with losses";
    lines.push_back({{converted, false}});
    for (const std::string &f : b.failed) lines.push_back({{"Failed: ", false}, {messageText(f.c_str()), true}});
    for (const std::string &w : b.warned) lines.push_back({{"Warned: ", false}, {messageText(w.c_str()), true}});
    for (const std::string &l : b.lost) lines.push_back({{"With losses: ", false}, {messageText(l.c_str()), true}});
    return lines;
}

int batchStatus(const Batch &b) { return !b.failed.empty() ? 1 : !b.warned.empty() || !b.lost.empty() ? 2 : 0; }

namespace {

// Whether `s` ends in `tail` (lower case) in any letter case.
bool endsWithNoCase(const std::string &s, const char *tail) {
    size_t n = strlen(tail);
    // Without this test the subtraction below would wrap round for a name shorter than the tail.
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = s[s.size() - n + i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != tail[i]) return false;
    }
    return true;
}

}  // namespace

bool batchInputs(const std::string &arg, std::vector<BatchInput> *sheets) {
    if (!osIsFolder(arg.c_str())) {
        sheets->push_back({arg, false, false});
        return true;
    }
    std::vector<FolderEntry> entries;
    if (osListFolder(arg.c_str(), "", &entries) != 0) {
        report("cannot read the folder '%s': %s", arg.c_str(), strerror(errno));
        return false;
    }
    // Marks where this argument's sheets begin, so the sort leaves those of earlier arguments in
    // place and the last test sees only what this folder added.
    const size_t first = sheets->size();
    for (const FolderEntry &e : entries)
        if (endsWithNoCase(e.name, ".mep") || isUnitFile(e.name.c_str()))
            sheets->push_back({osJoinPath(arg, e.name), true, e.regular});
    // Paths compare byte by byte, so "B.mep" comes before "a.mep".
    std::sort(sheets->begin() + static_cast<std::ptrdiff_t>(first), sheets->end(),
              [](const BatchInput &a, const BatchInput &b) { return a.path < b.path; });
    if (sheets->size() == first) report("the folder '%s' holds no .mep sheet", arg.c_str());
    return sheets->size() != first;
}

bool batchReadable(const BatchInput &sheet) {
    if (!sheet.inFolder || sheet.regular) return true;
    const char *kind = nullptr;
    if (osFileKind(sheet.path.c_str(), &kind) != 0) {
        report("cannot open '%s': %s", sheet.path.c_str(), strerror(errno));
        return false;
    }
    // No kind reported means a regular file.
    if (kind == nullptr) return true;
    report("cannot read '%s': not a regular file (%s)", sheet.path.c_str(), kind);
    return false;
}

int batchOpen(Conversion *run, const BatchInput &sheet, bool strict, std::string *unitSheet, UnitLosses *losses) {
    const char *path = sheet.path.c_str();
    if (!isUnitFile(path)) return sheet.inFolder ? openDesignEntry(run, path) : openDesign(run, path);
    int opened = sheet.inFolder ? openUnitEntry(run, path, unitSheet, losses) : openUnit(run, path, unitSheet, losses);
    // Strict, a unit that would lose something is not written.
    if (opened == 0 && strict && losses->any()) {
        reportOf(FileName{path}, ": not written: --strict and ", losses->total(),
                 losses->total() == 1 ? " thing" : " things", " that cannot reach the game");
        return 1;
    }
    return opened;
}

bool sameButCase(const std::string &a, const char *b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i)
        if (foldCase(a[i]) != foldCase(b[i])) return false;
    // Both must end together: "AB-1" against "AB-12" leaves the loop at 4 with '2' still unread,
    // and is not alike.
    return i == a.size() && b[i] == 0;
}

unsigned caseBucket(const char *code) {
    uint32_t h = 2166136261u;
    // The FNV-1a hash over case-folded bytes, which is why codes alike but for case get one
    // number. The cast keeps bytes above 127 from being sign-extended.
    for (const char *c = code; *c != 0; ++c) h = (h ^ static_cast<unsigned char>(foldCase(*c))) * 16777619u;
    // The shift binds before the exclusive or, mixing the high half into the low bits that the
    // remainder by 256 keeps. Different codes can share a bucket, so a hit still needs
    // sameButCase.
    return (h ^ h >> 16) % CaseBuckets;
}
