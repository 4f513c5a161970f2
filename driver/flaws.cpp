// What looks wrong with a sheet that was read, and the one warning line that
// says so; apart from the run, whose stages it only looks at afterwards.
#include <algorithm>
#include <cstring>
#include <string>

#include "base/console.h"
#include "driver/run.h"
#include "mtf/unit.h"
#include "output/mecfile.h"
#include "record/mech.h"

namespace {

// A mech file begins with a 0 byte, its tech base and the file mark.
bool mechHeader(const SheetStream &in) {
    return hasMechFileMark(in.head, in.headLen);
}

std::string number(long n) { return std::to_string(n); }

// "sheet lines 41, 42 and 57" of the critical lines in `rows`; a long list
// ends with "and N more".
std::string sheetLines(const SheetFlaws &f, const int16_t *rows, int n) {
    constexpr int Named = 10;
    std::string s = n == 1 ? "sheet line " : "sheet lines ";
    for (int i = 0; i < n && i < Named; ++i) {
        if (i > 0) s += i + 1 == n ? " and " : ", ";
        s += number(f.firstCrit + rows[i]);
    }
    if (n > Named) s += " and " + number(n - Named) + " more";
    return s;
}

}  // namespace

void judgeSheet(Conversion *run) {
    SheetFlaws &f = run->flaws;
    const SheetStream &in = run->sheet;
    const SheetOutcome &outcome = run->outcome;
    f = SheetFlaws{};
    f.lines = in.lastLine;
    f.empty = in.lastLine == 0;
    f.mechFile = mechHeader(in);
    f.mtfUnit = readsAsUnit(*run);
    f.nulLine = in.nulLine;
    f.nulAfterCtrlZ = in.nulAfterCtrlZ;
    f.firstCrit = run->lines.firstCrit;
    f.valueCut = run->lines.cutValueLine;
    f.lastCrit = f.firstCrit + CritLines - 1;
    f.cut = in.lastLine < f.lastCrit;
    f.ctrlZLine = in.ctrlZLine;
    f.afterCtrlZ = in.afterCtrlZ;
    size_t codeLen = strlen(run->mech.Code);
    f.emptyCode = codeLen == 0;
    // getCode moves the code over the line's five leading characters and ends
    // it there; a code of one to three leaves some of them, and getName starts
    // the name after the first blank, which may stand among them.
    constexpr size_t Leading = 5;
    f.nameHoldsCode = codeLen >= 1 && codeLen + 1 < Leading &&
                      memchr(run->lines.NameRead + codeLen + 1, ' ', Leading - codeLen - 1) != nullptr;
    f.notListed = std::max(0, listOf(run->registry, ItemKind::Weapon).count - MaxWeapons);
    // Each line registered is the next entry of its kind's list, numbered from 1.
    int entries[NumKinds] = {};
    for (int16_t row = 0; row < CritLines; ++row) {
        const Classified &c = outcome.crits[row].what;
        if (!outcome.crits[row].recognised) f.unrecognisedRows[f.unrecognised++] = row;
        if (c.kind == ItemKind::None) continue;
        const int kind = kindIndex(c.kind);
        if (!c.registered || run->placement.missed[kind][++entries[kind]]) f.notPlacedRows[f.notPlaced++] = row;
    }
}

bool readsAsUnit(const Conversion &run) {
    const long lastCrit = run.lines.firstCrit + CritLines - 1;
    const bool whole = run.sheet.lastLine >= lastCrit && run.outcome.unrecognised == 0 && run.mech.Code[0] != '\0';
    return !whole && beginsAsUnit(run.sheet.head, run.sheet.headLen);
}

bool hasFlaws(const SheetFlaws &f) {
    return f.empty || notText(f) || f.mtfUnit || f.cut || f.afterCtrlZ || f.emptyCode || f.notPlaced > 0;
}

std::string flawWarning(const SheetFlaws &f) {
    if (!hasFlaws(f)) return "";
    std::string s;
    auto say = [&s](const std::string &part) { s += (s.empty() ? "" : "; ") + part; };
    if (f.empty) say("the sheet is empty");
    // An MTF unit read as a sheet places almost nothing: one part says what
    // it is and which program reads it, instead of every line not placed.
    if (f.mtfUnit) return "it is an MTF unit, not a design sheet: mtf2mep converts it";
    if (f.mechFile) {
        say("it is a mech file, not a design sheet");
    } else {
        // Bytes after a Ctrl-Z are said once: as the sign that it is not text, or as bytes not read.
        bool afterSaid = false;
        if (f.nulLine != 0) {
            say("it is not text: line " + number(f.nulLine) + " holds a NUL byte");
        } else if (f.nulAfterCtrlZ) {
            say("it is not text: NUL bytes follow the Ctrl-Z on line " + number(f.ctrlZLine));
            afterSaid = true;
        }
        if (f.cut && !f.empty) {
            const std::string total = number(CritLines) + " critical lines";
            say("the sheet ends at line " + number(f.lines) + ", " +
                (f.lines < f.firstCrit ? "before its " + total
                                       : "after " + number(f.lines - f.firstCrit + 1) + " of its " + total));
        }
        if (f.afterCtrlZ && !afterSaid)
            say("a Ctrl-Z on line " + number(f.ctrlZLine) + " ends it, and the bytes after it are not read");
    }
    if (f.emptyCode) say("the code is empty, so the file is the hidden '.mec'");
    if (f.notPlaced > 0)
        say(number(f.notPlaced) + (f.notPlaced == 1 ? " critical line" : " critical lines") +
            " recognised but not placed, at " + sheetLines(f, f.notPlacedRows, f.notPlaced));
    return s;
}

void warnFlaws(const Conversion &run) {
    if (hasFlaws(run.flaws)) reportOf(FileName{run.sheet.name}, ": ", flawWarning(run.flaws));
}
