// mepcheck's report: what the converter made of every critical line, with
// the nearest catalogue text for a line that became nothing.
#include "driver/check.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/formatter.h"
#include "base/text.h"
#include "catalogue/catalogue.h"
#include "catalogue/kinds.h"
#include "catalogue/lookup.h"
#include "record/mech.h"

namespace {

// Turns a finished conversion run into a report. checkDesign resets the report, builds the
// catalogue texts once, then walks the critical lines in sheet order, cutting each into location
// and item and asking becameText for its outcome. Only a line that was not recognised goes on to
// suggestion, which compares its item with the candidates by ever looser tests: blanks, letter
// case, edit distance. The counts and line numbers gathered on the walk then feed summarise and
// the status. The run is only read.
struct Candidate {
    std::string text;
    const char *kind;
};

// Every text a critical line may carry, in the classifier's search order;
// the rear search stands for the two rear forms of every weapon row.
std::vector<Candidate> catalogueTexts() {
    std::vector<Candidate> all;
    for (const SearchStep &step : SearchSteps) {
        if (isRearStep(step)) {
            // The RearWeap forms go in ahead of the RearText forms; at equal distance, suggestion
            // names the earlier one.
            for (int row = 0; row < Weaps; ++row) all.push_back({RearWeap[row], "rear weapon"});
            for (int row = 0; row < Weaps; ++row) all.push_back({RearText[row], "rear weapon"});
        } else {
            for (int row = 0; row < step.rows; ++row) all.push_back({step.texts[row], kindName(step.kind)});
        }
    }
    return all;
}

// The text as mepcheck shows it: in double quotes, each blank a middle dot.
std::string shown(const std::string &text) { return quotedText(text.data(), text.size(), true); }

// `text` filled with blanks to `width` characters on the screen.
std::string filledTo(const std::string &text, size_t width) {
    // Counted in characters, not bytes: a middle dot takes two bytes in UTF-8 but one column, so
    // padding by size() would leave the columns ragged. Longer text is returned whole, never cut.
    size_t columns = utf8Length(text);
    return columns >= width ? text : text + std::string(width - columns, ' ');
}

std::string trimmed(const std::string &text) {
    size_t first = text.find_first_not_of(' ');
    // Text of blanks alone has no first character to keep, and substr would throw on npos.
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string lower(std::string text) {
    // tolower is undefined for negative values, which a plain char above 127 may be, hence the
    // cast through unsigned char.
    for (char &c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

// Levenshtein distance, keeping two rows of the table instead of all of it. An insertion, a
// deletion and a replacement cost 1 each, so "Lasr" to "Laser" is 1, while two swapped neighbours
// cost 2.
size_t editDistance(const std::string &a, const std::string &b) {
    std::vector<size_t> prev(b.size() + 1), cur(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) prev[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        cur[0] = i;
        for (size_t j = 1; j <= b.size(); ++j)
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        // The finished row becomes prev, so the result is read from prev after the loop, also when
        // `a` is empty and the loop never ran.
        prev.swap(cur);
    }
    return prev[b.size()];
}

// What differs between an unrecognised item text and the nearest of the
// catalogue's texts `texts`.
std::string suggestion(const std::vector<Candidate> &texts, const std::string &text) {
    const std::string core = trimmed(text);
    // Distinct catalogue spellings that equal the item once outer blanks are gone. Several may
    // differ only in their blanks, so all are shown, each once.
    std::vector<std::string> forms;
    for (const Candidate &c : texts)
        if (trimmed(c.text) == core && std::find(forms.begin(), forms.end(), c.text) == forms.end())
            forms.push_back(c.text);
    if (!forms.empty()) {
        std::string s = "only blanks differ; the catalogue holds";
        for (size_t i = 0; i < forms.size(); ++i) s += (i ? " or " : " ") + shown(forms[i]);
        return s;
    }
    for (const Candidate &c : texts)
        if (lower(trimmed(c.text)) == lower(core)) return "only letter case differs from " + shown(trimmed(c.text));
    const Candidate *best = nullptr;
    // Starting at 3 with a strict comparison admits distances 1 and 2 only, and the first
    // candidate in search order wins a tie. Distance 0 cannot get here, since an equal core has
    // already returned above.
    size_t bestDistance = 3;  // more than two edits is not close
    for (const Candidate &c : texts) {
        size_t d = editDistance(core, trimmed(c.text));
        if (d < bestDistance) best = &c, bestDistance = d;
    }
    if (best != nullptr)
        return "nearest is the " + std::string(best->kind) + " text " + shown(trimmed(best->text)) + " (" +
               std::to_string(bestDistance) + (bestDistance == 1 ? " character differs)" : " characters differ)");
    return "no catalogue text is close";
}

// Bare catalogue text of what a line became.
const char *rowText(const Classified &c) { return critText(kindRow(c.kind)->cls, c.row); }

// What a critical line became, in mepcheck's words; an unrecognised line
// is marked in `out`, with its suggestion.
std::string becameText(const std::vector<Candidate> &texts, const CritLine &line, bool notPlaced,
                       const std::string &item, CheckLine *out) {
    // The kind decides first. With a kind, the line is described by its row and whatever went
    // wrong afterwards; without one, it is either recognised as blank or continuation, or marked
    // unrecognised in `out`.
    const Classified &c = line.what;
    if (c.kind != ItemKind::None) {
        std::string became = std::string(kindName(c.kind)) + " row " + std::to_string(c.row) + " (" + rowText(c) + ")";
        if (c.rear) became += ", rear-mounted";
        if (c.loc < 0) became += "; no such location: not placed";
        if (!c.registered) became += "; the list is full: dropped";
        // judgeSheet lists a line as not placed also when it was not registered, so a full
        // location is named only once the other two causes are ruled out.
        if (c.loc >= 0 && c.registered && notPlaced) became += "; the location is full: not placed";
        return became;
    }
    if (isRecognised(line)) return trimmed(item).empty() ? "blank" : "continuation slot (item number 0): not registered";
    out->unrecognised = true;
    out->suggestion = suggestion(texts, item);
    return "not recognised: " + out->suggestion;
}

// The report's closing lines: the counts by kind, the lines not recognised
// and not placed, a name that begins with a short code.
void summarise(const Conversion &run, const int counts[NumKinds],
               const std::vector<long> &unrecognised, CheckReport *report) {
    CheckReport &r = *report;
    const SheetOutcome &outcome = run.outcome;
    const SheetFlaws &flaws = run.flaws;
    std::string counted;
    // Kinds with a count of zero are listed too, in the order of the Kinds table.
    for (const KindRow &k : Kinds)
        counted += (counted.empty() ? "" : ", ") + std::string(k.counted) + " " + std::to_string(counts[kindIndex(k.kind)]);
    r.summary.push_back(counted);
    if (unrecognised.empty()) {
        r.summary.push_back("every critical line was recognised");
    } else {
        std::string s = std::to_string(unrecognised.size()) + " critical lines not recognised, at sheet lines";
        for (long n : unrecognised) s += " " + std::to_string(n);
        r.summary.push_back(s);
    }
    if (flaws.notPlaced > 0) {
        std::string s = std::to_string(flaws.notPlaced) + " critical lines recognised but not placed, at sheet lines";
        // notPlacedRows holds indexes into crits, counted from 0; the reader needs the sheet's own
        // line number, so each is looked up.
        for (int i = 0; i < flaws.notPlaced; ++i) s += " " + std::to_string(outcome.crits[flaws.notPlacedRows[i]].sheetLine);
        r.summary.push_back(s);
    }
    if (flaws.nameHoldsCode) {
        auto quoted = [](const char *text) { return quotedText(text, strlen(text), false); };
        r.summary.push_back("line 2: the code " + quoted(run.mech.Code) +
                            " has fewer than four characters, so the name read begins with it: " + quoted(run.mech.Name));
    }
}

}  // namespace

// Needs a run whose flaws are already judged, because the lines not placed, the short code and
// part of the status come from run.flaws.
void checkDesign(const Conversion &run, CheckReport *report) {
    const SheetOutcome &outcome = run.outcome;
    const SheetFlaws &flaws = run.flaws;
    CheckReport &r = *report;
    r = CheckReport{};
    const std::vector<Candidate> texts = catalogueTexts();
    int counts[NumKinds] = {};
    std::vector<long> unrecognised;
    // The list of rows becomes one flag per row, so the walk below can look up each line directly.
    bool notPlaced[CritLines] = {};
    for (int i = 0; i < flaws.notPlaced; ++i) notPlaced[flaws.notPlacedRows[i]] = true;
    for (int row = 0; row < CritLines; ++row) {
        const CritLine &line = outcome.crits[row];
        const Classified &c = line.what;
        std::string raw = line.text;
        // substr throws when its start lies past the end, so a line too short to reach the column
        // gives an empty item; the location below is guarded the same way.
        std::string item = raw.size() > CritTextColumn ? raw.substr(CritTextColumn) : "";
        std::string loc = raw.size() > CritLocationColumn ? raw.substr(CritLocationColumn, CritLocationWidth) : "";
        CheckLine out;
        out.sheetLine = line.sheetLine;
        // Must be cleared before becameText, which only ever sets it to true.
        out.unrecognised = false;
        std::string &became = out.became;
        became = becameText(texts, line, notPlaced[row], item, &out);
        if (c.kind != ItemKind::None) ++counts[kindIndex(c.kind)];
        if (out.unrecognised) unrecognised.push_back(line.sheetLine);
        out.loc = shown(loc);
        out.item = shown(item);
        char number[24];
        formatText(number, sizeof number, "%5ld", line.sheetLine);
        // Widths include the quotes: 24 columns hold an item of 22 characters, and a longer one
        // pushes the rest to the right.
        out.text = std::string(number) + "  " + filledTo(out.loc, 4) + "  " + filledTo(out.item, 24) + "  " + became;
        r.lines.push_back(out);
    }
    summarise(run, counts, unrecognised, &r);
    r.unrecognised = static_cast<int>(unrecognised.size());
    r.notPlaced = flaws.notPlaced;
    // Either cause is enough for 2: a single unrecognised line, or flaws that mayBeMissing
    // accepts.
    r.status = r.unrecognised > 0 || mayBeMissing(flaws) ? 2 : 0;
}
