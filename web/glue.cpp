// The page's entry points into the core compiled to WebAssembly. Each takes
// the bytes of a file the user opened and gives back one JSON text, made of
// what the core's own functions answer: the run from bytes to bytes with its
// console captured, mepcheck's report, the batch's rule and lines, mecdump's
// decoding and the record sheet picture. Nothing here converts, checks or
// decodes on its own; it only writes the answers as JSON.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <emscripten/emscripten.h>

#include "base/colours.h"
#include "base/console.h"
#include "base/json.h"
#include "base/names.h"
#include "base/text.h"
#include "driver/batch.h"
#include "driver/check.h"
#include "driver/picture.h"
#include "driver/mtf.h"
#include "driver/reverse.h"
#include "driver/run.h"
#include "mtf/sheet.h"
#include "render/dump.h"
#include "render/svg.h"
#include "output/mecfile.h"
#include "output/writer.h"
#include "record/mech.h"
#include "sheet/layout.h"

namespace {

// A line of the core as text: its file names are the page's own UTF-8 text,
// and stay so; every other byte is a DOS byte of the file or the core's own
// ASCII.
std::string lineText(const PieceLine &line) {
    std::string s;
    for (const LinePiece &p : line) s += p.name ? p.text : dosText(p.text.data(), p.text.size());
    return s;
}

// One piece of the console: its text, and its text attribute or -1.
struct ConsoleRun {
    std::string text;
    int attr;
};

// What a run printed: its console pieces (the plain ones joined, each one in
// an attribute on its own) and its diagnostic lines, whole and as a player
// reads them beside the file they belong to (`said`: without the program's
// and the file's name before them).
struct Captured {
    std::vector<ConsoleRun> console;
    std::vector<std::string> reports;
    std::vector<std::string> said;
    std::string text;
    int attribute = -1;
    ConsoleSink sink;     // the core prints into this capture through it
    ConsoleState caller;  // the console as it was before, put back at the end

    void flush() {
        if (!text.empty()) console.push_back({dosText(text.data(), text.size()), attribute});
        text.clear();
    }
};

// The console pieces, as the page draws them.
void consoleTo(JsonText *j, const char *key, const std::vector<ConsoleRun> &console) {
    jsonOpen(j, key, '[');
    for (const ConsoleRun &run : console) {
        jsonOpen(j, nullptr, '{');
        jsonString(j, "text", run.text);
        jsonNumber(j, "attr", run.attr);
        if (run.attr >= 0) {
            const AttributeColours colours = attributeColours(run.attr);
            jsonString(j, "fg", colours.foreground);
            jsonString(j, "bg", colours.background);
            jsonBool(j, "lifted", colours.lifted);
            jsonBool(j, "blink", colours.blink);
        }
        jsonClose(j, '}');
    }
    jsonClose(j, ']');
}

void onLine(void *context, int attribute, const char *text, size_t len) {
    Captured *c = static_cast<Captured *>(context);
    if (attribute != c->attribute || attribute >= 0) {
        c->flush();
        c->attribute = attribute;
    }
    c->text.append(text, len);
}

void onReport(void *context, const PieceLine &line) {
    Captured *c = static_cast<Captured *>(context);
    c->reports.push_back(lineText(line));
    // The line begins "PROGRAM: ", then often the file's name and ": ".
    PieceLine rest = line;
    const std::string program = std::string(ProgramName) + ": ";
    if (rest.size() > 2 && rest[0].text == program && rest[1].name && rest[2].text.compare(0, 2, ": ") == 0) {
        rest.erase(rest.begin(), rest.begin() + 2);
        rest[0].text.erase(0, 2);
    } else if (!rest.empty() && !rest[0].name && rest[0].text.compare(0, program.size(), program) == 0) {
        rest[0].text.erase(0, program.size());
    }
    c->said.push_back(lineText(rest));
}

// The page shows its lines in a document, not on a terminal, and reads their
// bytes as DOS characters: a C1 byte of a code is a character there.
const bool PageLines = [] {
    messageEscapesC1(false);
    return true;
}();

// Runs of the core between captureBegin and captureEnd print into `c`.
void captureBegin(Captured *c, const char *program) {
    ProgramName = program;
    c->sink = {onLine, onReport, c};
    c->caller = consoleDivert(ConsoleMode::Captured, &c->sink);
}

void captureEnd(Captured *c) {
    consoleRestore(c->caller);
    c->flush();
}

// mepcheck's report on the sheet the run read.
// `compact` leaves out what the page does not show (each line's text as
// mepcheck prints it, an empty suggestion), for a result kept in a batch.
void checkTo(JsonText *j, const char *key, const Conversion &run, bool compact = false) {
    CheckReport checked;
    checkDesign(run, &checked);
    jsonOpen(j, key, '{');
    jsonOpen(j, "lines", '[');
    // mepcheck's texts are UTF-8 already: blanks as middle dots, other bytes as \xNN.
    for (const CheckLine &l : checked.lines) {
        jsonOpen(j, nullptr, '{');
        jsonNumber(j, "sheetLine", l.sheetLine);
        jsonString(j, "loc", l.loc);
        jsonString(j, "item", l.item);
        jsonString(j, "became", l.became);
        jsonBool(j, "unrecognised", l.unrecognised);
        if (!compact || !l.suggestion.empty()) jsonString(j, "suggestion", l.suggestion);
        if (!compact) jsonString(j, "text", l.text);
        jsonClose(j, '}');
    }
    jsonClose(j, ']');
    jsonStrings(j, "summary", checked.summary);
    jsonNumber(j, "unrecognised", checked.unrecognised);
    jsonNumber(j, "notPlaced", checked.notPlaced);
    jsonNumber(j, "status", checked.status);
    jsonClose(j, '}');
}

// What looks wrong with the sheet, field by field as the core reports it,
// with `warning`, the text of the programs' warning line after the sheet's
// name ("" when there is none). Each line listed comes with its item text.
void flawsTo(JsonText *j, const char *key, const SheetFlaws &f, const SheetOutcome &outcome) {
    auto linesAt = [j, &outcome](const char *listKey, const int16_t *rows, int n) {
        jsonOpen(j, listKey, '[');
        for (int i = 0; i < n; ++i) {
            const CritLine &line = outcome.crits[rows[i]];
            size_t len = strlen(line.text);
            jsonOpen(j, nullptr, '{');
            jsonNumber(j, "sheetLine", line.sheetLine);
            jsonString(j, "item", len > CritTextColumn ? dosText(line.text + CritTextColumn, len - CritTextColumn) : "");
            jsonClose(j, '}');
        }
        jsonClose(j, ']');
    };
    jsonOpen(j, key, '{');
    jsonBool(j, "flawed", hasFlaws(f));
    jsonString(j, "warning", flawWarning(f));
    jsonBool(j, "empty", f.empty);
    jsonBool(j, "notText", notText(f));
    jsonBool(j, "mechFile", f.mechFile);
    jsonBool(j, "mtfUnit", f.mtfUnit);
    jsonNumber(j, "notListed", f.notListed);
    jsonNumber(j, "valueCut", f.valueCut);
    jsonNumber(j, "nulLine", f.nulLine);
    jsonNumber(j, "lines", f.lines);
    jsonNumber(j, "firstCrit", f.firstCrit);
    jsonNumber(j, "lastCrit", f.lastCrit);
    jsonBool(j, "cut", f.cut);
    jsonNumber(j, "ctrlZLine", f.ctrlZLine);
    jsonBool(j, "afterCtrlZ", f.afterCtrlZ);
    jsonBool(j, "nulAfterCtrlZ", f.nulAfterCtrlZ);
    jsonBool(j, "emptyCode", f.emptyCode);
    jsonBool(j, "nameHoldsCode", f.nameHoldsCode);
    linesAt("notPlaced", f.notPlacedRows, f.notPlaced);
    linesAt("unrecognised", f.unrecognisedRows, f.unrecognised);
    jsonClose(j, '}');
}

// What became of a file the page converted, one outcome that every place of
// the page tells alike (the row, the result's first line, the summary, the
// problems filter, the zip), from the core's report on it: whether the sheet
// could be read and its file written, what looks wrong with the sheet, and
// what an MTF unit lost on its way to the sheet.
struct FileOutcome {
    const char *kind;  // see outcomeOf
    const char *why = "";      // for "failed": "read", "unit", "code", "nocode" or "write"
    std::string earlier;       // for "code": the file of the batch that gave the code first
    UnitLosses losses;         // what an MTF unit lost on its way: mtf2mep's lines for it, counted
    bool file = false;         // a file to save comes with the answer
};

// The outcome, in this order: "failed" (not written) for a sheet that could
// not be read (`why` "read", or "unit" for a file that is no MTF unit);
// "notext" and "incomplete" (empty, or cut before its last critical line)
// whether its file was written or not; "failed" for a file not written
// whose code is empty (the file would have no name: "nocode") or that was
// not written (`whyNot`);
// then "warnings" for an MTF unit read as a sheet (the programs' one line
// says what it is), "losses" (an MTF unit lost something), "unrecognised" (critical
// lines not recognised), "warnings" (whatever else the programs warn of as
// maybe missing from the file: see mayBeMissing) and "converted".
FileOutcome outcomeOf(bool read, const char *unreadWhy, bool written, const char *whyNot, const SheetFlaws &f,
                      const UnitLosses &losses) {
    FileOutcome o;
    o.losses = losses;
    if (!read) {
        o.kind = "failed";
        o.why = unreadWhy;
        return o;
    }
    o.file = written && !f.emptyCode;
    if (notText(f)) {
        o.kind = "notext";
    } else if (f.empty || f.cut) {
        o.kind = "incomplete";
    } else if (f.emptyCode || !written) {
        o.kind = "failed";
        o.why = f.emptyCode ? "nocode" : whyNot;
        o.file = false;
    } else if (f.mtfUnit) {
        o.kind = "warnings";  // its lines read as a sheet's say nothing of use
    } else if (losses.any()) {
        o.kind = "losses";
    } else if (f.unrecognised > 0) {
        o.kind = "unrecognised";
    } else if (mayBeMissing(f)) {
        o.kind = "warnings";
    } else {
        o.kind = "converted";
    }
    return o;
}

void outcomeTo(JsonText *j, const FileOutcome &o) {
    jsonOpen(j, "outcome", '{');
    jsonString(j, "kind", o.kind);
    if (*o.why != '\0') jsonString(j, "why", o.why);
    if (!o.earlier.empty()) jsonString(j, "earlier", o.earlier);
    // What the unit lost, by what its lines say: items and kinds lost, items
    // placed otherwise, Clan items on Inner Sphere rows, texts changed, a
    // weapons block that disagrees.
    jsonNumber(j, "losses", o.losses.total());
    jsonNumber(j, "items", o.losses.of(MtfLoss::Item));
    jsonNumber(j, "kinds", o.losses.of(MtfLoss::Kind));
    jsonNumber(j, "placed", o.losses.of(MtfLoss::Placement));
    jsonNumber(j, "clan", o.losses.of(MtfLoss::Clan));
    jsonNumber(j, "texts", o.losses.of(MtfLoss::Text));
    jsonNumber(j, "block", o.losses.of(MtfLoss::Block));
    jsonBool(j, "file", o.file);
    jsonClose(j, '}');
}

// mecdump's decoding of `len` bytes named `name` in the format `format`;
// its diagnostics go to whatever captures them.
int dumpTo(const char *name, const unsigned char *bytes, size_t len, DumpFormat format, std::string *out) {
    char *buf = nullptr;
    size_t size = 0;
    FILE *f = open_memstream(&buf, &size);
    if (f == nullptr) return 1;
    int status = dumpMechFile(name, bytes, len, len, format, f);
    fclose(f);
    out->assign(buf, size);
    free(buf);
    return status;
}

// The lines of `text`, without their line feeds.
void linesTo(JsonText *j, const char *key, const std::string &text) {
    jsonOpen(j, key, '[');
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        jsonString(j, nullptr, text.data() + start, end - start);
        start = end + 1;
    }
    jsonClose(j, ']');
}

// The record of the mech file `bytes`: the picture and mecdump's text, or
// mecdump's message when the file is not well formed. With `outcome` (the
// run that wrote the file) the picture numbers the slots as the sheet does.
// Gives mecdump's status.
int recordFields(JsonText *j, const char *name, const unsigned char *bytes, size_t len,
                 const SheetOutcome *outcome = nullptr) {
    Captured c;
    captureBegin(&c, "mecdump");
    std::string svg, text;
    int status = dumpTo(name, bytes, len, DumpFormat::Svg, &svg);
    if (status == 0) dumpTo(name, bytes, len, DumpFormat::Text, &text);
    captureEnd(&c);
    jsonNumber(j, "status", status);
    jsonStrings(j, "stderr", c.reports);
    jsonStrings(j, "said", c.said);
    if (status == 0) {
        static MechFileView view;
        static SheetSlots sheet;
        MechFileError error;
        if (outcome != nullptr && parseMechFile(bytes, len, &view, &error) == 0) {
            sheetSlotsOf(*outcome, view, &sheet);
            svg = renderSvg(view, &sheet);
        }
        jsonString(j, "svg", svg);
        linesTo(j, "text", text);
    }
    return status;
}

std::string Result;  // the last answer, alive until the next call

// The file that comes with the last answer (a mech file, a design sheet),
// alive until the next call: the page copies it straight out of the
// module's memory (webFileBytes, webFileLength), as it is.
const unsigned char *FileBytes = nullptr;
size_t FileLength = 0;

// What a result of a batch keeps of its run, to be opened later without
// converting its sheet again: the reading of its critical lines, its flaws,
// and the code and name of its record. Plain bytes of this build's records,
// which only webOpened reads back; they come with the answer beside its file
// (webKeptBytes, webKeptLength).
struct KeptRun {
    SheetOutcome outcome;
    SheetFlaws flaws;
    char code[TextLen];
    char name[TextLen];
};
KeptRun Kept;
bool KeptGiven = false;

// Ends the answer `j` (an object), and gives it with the file `bytes`.
const char *answer(JsonText *j, const unsigned char *bytes = nullptr, size_t len = 0) {
    jsonClose(j, '}');
    FileBytes = bytes;
    FileLength = bytes != nullptr ? len : 0;
    KeptGiven = false;
    Result = std::move(j->text);
    return Result.c_str();
}

// An answer begun: its status and the lines on standard error.
JsonText answerOf(int status, const Captured &c) {
    JsonText j;
    jsonOpen(&j, nullptr, '{');
    jsonNumber(&j, "status", status);
    jsonStrings(&j, "stderr", c.reports);
    return j;
}

const unsigned char *bytesOf(const std::string &text) { return reinterpret_cast<const unsigned char *>(text.data()); }

// A run of the core and the file it gives: large, so the page keeps one for
// its lone conversions and one for its batch, each its own.
struct PageRun {
    Conversion run;
    MechFile file;
};
PageRun Lone, InBatch;

// The batch being put together: each sheet converted as it is added.
Batch Current;

// Lays out the record's file of the PageRun `context`, for batchConvert.
int writeFile(void *context) {
    PageRun *p = static_cast<PageRun *>(context);
    return mechFileBytes(&p->run, &p->file);
}

}  // namespace

extern "C" {

// Converts the sheet `bytes` opened as `fileName`, as `mep2mec` does. The
// answer: status, the console in its attributes, the lines on standard error
// (warnings, then on failure the reason), the mech file's name (its bytes
// come with the answer), mepcheck's report on the same reading and what looks wrong with the sheet
// (`flaws`, see flawsOf) when it could be read, and the record of the file written.
//
// An MTF unit (a name ending in ".mtf") goes through its design sheet, as
// mtf2mep makes it, with mtf2mep's lines of what cannot reach the game
// before mep2mec's. Either way the answer says the file's `outcome` (see
// outcomeOf), the lines as a player reads them (`said`) and the name the
// file is saved under (`saved`).
EMSCRIPTEN_KEEPALIVE const char *webConvert(const char *fileName, const unsigned char *bytes, int len) {
    Captured c;
    captureBegin(&c, "mep2mec");
    static std::string sheetOfUnit;
    UnitLosses losses;
    bool unit = isUnitFile(fileName), opened = true, read = false, written = false;
    consoleClear();
    if (unit) {
        ProgramName = "mtf2mep";
        opened = openUnitBytes(&Lone.run, fileName, reinterpret_cast<const char *>(bytes), static_cast<size_t>(len),
                               &sheetOfUnit, &losses) == 0;
        ProgramName = "mep2mec";
    } else {
        openDesignBytes(&Lone.run, fileName, bytes, static_cast<size_t>(len));
    }
    read = opened && readDesign(&Lone.run) == 0;
    if (read) warnFlaws(Lone.run);
    written = read && mechFileBytes(&Lone.run, &Lone.file) == 0;
    int status = written ? 0 : 1;
    captureEnd(&c);
    JsonText j = answerOf(status, c);
    jsonStrings(&j, "said", c.said);
    outcomeTo(&j, outcomeOf(read, opened ? "read" : "unit", written, "write", Lone.run.flaws, losses));
    consoleTo(&j, "console", c.console);
    // A file that could not be read has no lines of its own: the run's
    // reading is still the file's before it.
    if (read) {
        checkTo(&j, "check", Lone.run);
        flawsTo(&j, "flaws", Lone.run.flaws, Lone.run.outcome);
    }
    if (status != 0) return answer(&j);
    // The file's name as the page shows it, and as mecdump names it.
    std::string code = Lone.run.mech.Code;
    std::string file = dosText(code.data(), code.size()) + ".mec";
    jsonString(&j, "file", file);
    jsonString(&j, "saved", portableName(file));
    jsonOpen(&j, "record", '{');
    recordFields(&j, file.c_str(), Lone.file.bytes, static_cast<size_t>(Lone.file.len), &Lone.run.outcome);
    jsonClose(&j, '}');
    return answer(&j, Lone.file.bytes, static_cast<size_t>(Lone.file.len));
}

// Decodes the mech file `bytes`, as `mecdump` and `mecdump --svg` do.
// Its outcome: "mec" (a mech file shown) or "refused" (one not well formed).
EMSCRIPTEN_KEEPALIVE const char *webDump(const char *fileName, const unsigned char *bytes, int len) {
    JsonText j;
    jsonOpen(&j, nullptr, '{');
    const bool shown = recordFields(&j, fileName, bytes, static_cast<size_t>(len)) == 0;
    jsonOpen(&j, "outcome", '{');
    jsonString(&j, "kind", shown ? "mec" : "refused");
    jsonClose(&j, '}');
    return answer(&j);
}

// A result of a batch opened: `bytes` are what its answer kept (see
// KeptRun), then the mech file the run wrote. The answer: mepcheck's report
// on the sheet's lines (`check`) and the record of the file (`record`, as
// webDump gives it), its picture numbering the slots as the sheet does.
EMSCRIPTEN_KEEPALIVE const char *webOpened(const char *fileName, const unsigned char *bytes, int len) {
    JsonText j;
    jsonOpen(&j, nullptr, '{');
    size_t size = static_cast<size_t>(len);
    if (size < sizeof Kept) {
        jsonNumber(&j, "status", 1);
        return answer(&j);
    }
    memcpy(&Kept, bytes, sizeof Kept);
    // The page hands back only bytes this build kept; their counts, rows and
    // texts are held to their bounds all the same.
    auto rowsFit = [](int n, const int16_t *rows) {
        if (n < 0 || n > CritLines) return false;
        for (int i = 0; i < n; ++i)
            if (rows[i] < 0 || rows[i] >= CritLines) return false;
        return true;
    };
    if (!rowsFit(Kept.flaws.notPlaced, Kept.flaws.notPlacedRows) ||
        !rowsFit(Kept.flaws.unrecognised, Kept.flaws.unrecognisedRows) ||
        memchr(Kept.code, '\0', sizeof Kept.code) == nullptr || memchr(Kept.name, '\0', sizeof Kept.name) == nullptr) {
        jsonNumber(&j, "status", 1);
        return answer(&j);
    }
    for (CritLine &line : Kept.outcome.crits) line.text[sizeof line.text - 1] = '\0';
    // The run as far as the check reads it: the lines, the flaws, and the
    // record's code and name.
    static Conversion reopened;
    startRun(&reopened);
    reopened.outcome = Kept.outcome;
    reopened.flaws = Kept.flaws;
    memcpy(reopened.mech.Code, Kept.code, sizeof reopened.mech.Code);
    memcpy(reopened.mech.Name, Kept.name, sizeof reopened.mech.Name);
    jsonNumber(&j, "status", 0);
    checkTo(&j, "check", reopened, true);
    const std::string file = dosText(Kept.code, strnlen(Kept.code, sizeof Kept.code)) + ".mec";
    jsonOpen(&j, "record", '{');
    if (size > sizeof Kept) recordFields(&j, file.c_str(), bytes + sizeof Kept, size - sizeof Kept, &Kept.outcome);
    jsonClose(&j, '}');
    (void)fileName;
    return answer(&j);
}

// The design sheet of the mech file `bytes` named `fileName`, as `mec2mep`
// gives it: status 0 with the sheet; or, for a file holding what no sheet
// can give, status 1 with mec2mep's lines naming each such field and the
// nearest sheet (which `mec2mep --nearest` writes with the same lines as
// warnings). A file that is not well formed: status 1, the reason, no sheet.
// `sheet` says whether the sheet's bytes come with the answer.
EMSCRIPTEN_KEEPALIVE const char *webSheet(const char *fileName, const unsigned char *bytes, int len) {
    Captured c;
    captureBegin(&c, "mec2mep");
    static MechFileView view;
    static MechSheet result;
    size_t size = static_cast<size_t>(len);
    if (parseMechFileNamed(fileName, bytes, size, size, &view) != 0) {
        captureEnd(&c);
        JsonText j = answerOf(1, c);
        return answer(&j);
    }
    int status = sheetFromMechFile(view, &result) == 0 ? 0 : 1;
    for (const SheetProblem &p : result.problem) reportOffset(fileName, p.offset, p.why.c_str());
    captureEnd(&c);
    JsonText j = answerOf(status, c);
    jsonBool(&j, "sheet", true);
    return answer(&j, bytesOf(result.sheet), result.sheet.size());
}

// The design sheet of the MTF unit `bytes` named `fileName`, as `mtf2mep`
// prints it: status 0 (nothing lost) or 2 (`stderr` holds mtf2mep's line for
// each thing that cannot reach the game) with the sheet, whose bytes come
// with the answer and which webConvert then converts; status 1 and the
// reason (with its line) for a file that is no MTF unit, and no sheet.
EMSCRIPTEN_KEEPALIVE const char *webUnit(const char *fileName, const unsigned char *bytes, int len) {
    Captured c;
    captureBegin(&c, "mtf2mep");
    static std::string sheet;
    sheet.clear();
    std::vector<std::string> reports;
    MtfError error{};
    int status = mtfSheet(reinterpret_cast<const char *>(bytes), static_cast<size_t>(len), &sheet, &reports, &error);
    if (status != 0)
        reportOf(FileName{fileName}, ": line ", error.line, ": ", error.why);
    for (const std::string &line : reports) reportOf(FileName{fileName}, ": ", line);
    captureEnd(&c);
    JsonText j = answerOf(status != 0 ? 1 : reports.empty() ? 0 : 2, c);
    if (status != 0) return answer(&j);
    jsonBool(&j, "sheet", true);
    return answer(&j, bytesOf(sheet), sheet.size());
}

// The MTF unit of the mech file `bytes` named `fileName`, as `mec2mtf`
// writes it: status 0 when it converts back to the same file, 2 with
// mec2mtf's line for each field that does not come back, both with the
// unit's text (UTF-8); status 1 and the reason for a file that is not well
// formed, and no unit.
EMSCRIPTEN_KEEPALIVE const char *webMtf(const char *fileName, const unsigned char *bytes, int len) {
    Captured c;
    captureBegin(&c, "mec2mtf");
    static MechFileView view;
    size_t size = static_cast<size_t>(len);
    if (parseMechFileNamed(fileName, bytes, size, size, &view) != 0) {
        captureEnd(&c);
        JsonText j = answerOf(1, c);
        return answer(&j);
    }
    std::string unit;
    std::vector<std::string> differences;
    int status = mtfUnitChecked(view, &unit, &differences) == 0 ? 0 : 2;
    for (const std::string &d : differences) reportOf(FileName{fileName}, ": ", d);
    captureEnd(&c);
    JsonText j = answerOf(status, c);
    jsonString(&j, "unit", unit);
    return answer(&j);
}

// 1 when `bytes` begin as a mech file does, whatever the file's name says.
EMSCRIPTEN_KEEPALIVE int webIsMechFile(const unsigned char *bytes, int len) {
    return hasMechFileMark(bytes, static_cast<size_t>(len)) ? 1 : 0;
}

// Starts a batch, as one run of `mepbatch` over the sheets added next.
EMSCRIPTEN_KEEPALIVE void webBatchBegin() { Current = Batch{}; }

// Converts the sheet `bytes` named `fileName` as the next of the batch, with
// its rule for a code an earlier sheet gave. The answer: the sheet's report
// line, its diagnostics (whole and `said`, see webConvert), its `outcome`,
// what looks wrong with the sheet when it could be read (`flaws`), and the
// file's name (and `saved` name) when it was written; its bytes come with
// the answer, and so do the bytes a result keeps to be opened later (see
// webOpened) when the sheet was read. `console`, a JSON text to keep until
// the result is opened, holds the console.
EMSCRIPTEN_KEEPALIVE const char *webBatchAdd(const char *fileName, const unsigned char *bytes, int len) {
    Captured c;
    captureBegin(&c, "mepbatch");
    // An MTF unit goes through its design sheet, as mepbatch takes it.
    static std::string sheetOfUnit;
    int opened = 0;
    UnitLosses losses;
    bool unit = isUnitFile(fileName);
    if (unit) {
        opened = openUnitBytes(&InBatch.run, fileName, reinterpret_cast<const char *>(bytes), static_cast<size_t>(len),
                               &sheetOfUnit, &losses);
    } else {
        openDesignBytes(&InBatch.run, fileName, bytes, static_cast<size_t>(len));
    }
    BatchSheet sheet = batchConvert(&Current, &InBatch.run, fileName, opened, {writeFile, nullptr, &InBatch});
    PieceLine line = batchRecord(&Current, fileName, sheet.written, sheet.result);
    captureEnd(&c);
    FileOutcome outcome = outcomeOf(sheet.read, opened != 0 && unit ? "unit" : "read", sheet.written, "write",
                                    InBatch.run.flaws, losses);
    // Not written because an earlier file of the batch gave its code.
    const HeldCode *earlier = batchHolder(Current, InBatch.run.mech.Code);
    if (sheet.read && !sheet.written && !InBatch.run.flaws.emptyCode && earlier != nullptr) {
        outcome.why = "code";
        outcome.earlier = earlier->sheet;
    }
    JsonText j;
    jsonOpen(&j, nullptr, '{');
    jsonString(&j, "line", lineText(line));
    jsonBool(&j, "written", sheet.written);
    jsonStrings(&j, "stderr", c.reports);
    jsonStrings(&j, "said", c.said);
    outcomeTo(&j, outcome);
    if (sheet.read) flawsTo(&j, "flaws", InBatch.run.flaws, InBatch.run.outcome);
    JsonText console;
    consoleTo(&console, nullptr, c.console);
    jsonString(&j, "console", console.text);
    jsonBool(&j, "kept", sheet.read);
    const char *given;
    if (sheet.written) {
        std::string file = std::string(InBatch.run.mech.Code) + ".mec";
        jsonString(&j, "file", dosText(file.data(), file.size()));
        jsonString(&j, "saved", portableName(dosText(file.data(), file.size())));
        given = answer(&j, InBatch.file.bytes, static_cast<size_t>(InBatch.file.len));
    } else {
        given = answer(&j);
    }
    if (sheet.read) {
        Kept.outcome = InBatch.run.outcome;
        Kept.flaws = InBatch.run.flaws;
        memcpy(Kept.code, InBatch.run.mech.Code, sizeof Kept.code);
        memcpy(Kept.name, InBatch.run.mech.Name, sizeof Kept.name);
        KeptGiven = true;
    }
    return given;
}

// The file that came with the last answer, and how many bytes it holds (0
// when none came).
EMSCRIPTEN_KEEPALIVE const unsigned char *webFileBytes() { return FileBytes; }
EMSCRIPTEN_KEEPALIVE int webFileLength() { return static_cast<int>(FileLength); }

// What a result of the last answer keeps to be opened later (see KeptRun),
// and how many bytes it holds (0 when the answer keeps nothing).
EMSCRIPTEN_KEEPALIVE const unsigned char *webKeptBytes() { return reinterpret_cast<const unsigned char *>(&Kept); }
EMSCRIPTEN_KEEPALIVE int webKeptLength() { return KeptGiven ? static_cast<int>(sizeof Kept) : 0; }

// The batch's closing lines: "Converted N of M sheets", then the failures.
EMSCRIPTEN_KEEPALIVE const char *webBatchEnd() {
    JsonText j;
    jsonOpen(&j, nullptr, '{');
    jsonOpen(&j, "summary", '[');
    for (const PieceLine &line : batchSummary(Current)) jsonString(&j, nullptr, lineText(line));
    jsonClose(&j, ']');
    jsonNumber(&j, "failed", static_cast<long long>(Current.failed.size()));
    return answer(&j);
}

// The UTF-8 file name `name` as the page saves it, in a download or the zip:
// portableName's plain name for any system.
EMSCRIPTEN_KEEPALIVE const char *webSavedName(const char *name) {
    Result = portableName(name);
    return Result.c_str();
}

// The names under which the `len` bytes of UTF-8 file names `names`, each
// ended by a NUL byte, are saved together in one zip: a JSON list of
// namesForOneFolder's names, in their order.
EMSCRIPTEN_KEEPALIVE const char *webFolderNames(const char *names, int len) {
    std::vector<std::string> given;
    for (const char *at = names, *end = names + len; at < end; at += strlen(at) + 1) given.emplace_back(at);
    JsonText j;
    jsonStrings(&j, nullptr, namesForOneFolder(given));
    Result = std::move(j.text);
    return Result.c_str();
}

}  // extern "C"
