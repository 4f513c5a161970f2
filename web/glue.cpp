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
// an attribute on its own) and its diagnostic lines.
struct Captured {
    std::vector<ConsoleRun> console;
    std::vector<std::string> reports;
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
    static_cast<Captured *>(context)->reports.push_back(lineText(line));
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
void checkTo(JsonText *j, const char *key, const Conversion &run) {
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
        jsonString(j, "suggestion", l.suggestion);
        jsonString(j, "text", l.text);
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
void recordFields(JsonText *j, const char *name, const unsigned char *bytes, size_t len,
                  const SheetOutcome *outcome = nullptr) {
    Captured c;
    captureBegin(&c, "mecdump");
    std::string svg, text;
    int status = dumpTo(name, bytes, len, DumpFormat::Svg, &svg);
    if (status == 0) dumpTo(name, bytes, len, DumpFormat::Text, &text);
    captureEnd(&c);
    jsonNumber(j, "status", status);
    jsonStrings(j, "stderr", c.reports);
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
}

std::string Result;  // the last answer, alive until the next call

// The file that comes with the last answer (a mech file, a design sheet),
// alive until the next call: the page copies it straight out of the
// module's memory (webFileBytes, webFileLength), as it is.
const unsigned char *FileBytes = nullptr;
size_t FileLength = 0;

// Ends the answer `j` (an object), and gives it with the file `bytes`.
const char *answer(JsonText *j, const unsigned char *bytes = nullptr, size_t len = 0) {
    jsonClose(j, '}');
    FileBytes = bytes;
    FileLength = bytes != nullptr ? len : 0;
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
// come with the answer), mepcheck's report on the same reading, what looks wrong with the sheet
// (`flaws`, see flawsOf) and the record of the file written.
EMSCRIPTEN_KEEPALIVE const char *webConvert(const char *fileName, const unsigned char *bytes, int len) {
    Captured c;
    captureBegin(&c, "mep2mec");
    int status = convertBytes(&Lone.run, fileName, bytes, static_cast<size_t>(len), &Lone.file);
    captureEnd(&c);
    JsonText j = answerOf(status, c);
    consoleTo(&j, "console", c.console);
    checkTo(&j, "check", Lone.run);
    flawsTo(&j, "flaws", Lone.run.flaws, Lone.run.outcome);
    if (status != 0) return answer(&j);
    // The file's name as the page shows it, and as mecdump names it.
    std::string code = Lone.run.mech.Code;
    std::string file = dosText(code.data(), code.size()) + ".mec";
    jsonString(&j, "file", file);
    jsonOpen(&j, "record", '{');
    recordFields(&j, file.c_str(), Lone.file.bytes, static_cast<size_t>(Lone.file.len), &Lone.run.outcome);
    jsonClose(&j, '}');
    return answer(&j, Lone.file.bytes, static_cast<size_t>(Lone.file.len));
}

// Decodes the mech file `bytes`, as `mecdump` and `mecdump --svg` do.
EMSCRIPTEN_KEEPALIVE const char *webDump(const char *fileName, const unsigned char *bytes, int len) {
    JsonText j;
    jsonOpen(&j, nullptr, '{');
    recordFields(&j, fileName, bytes, static_cast<size_t>(len));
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
// line, its console and diagnostics, what looks wrong with the sheet when it
// could be read (`flaws`), and the file's name when it was written; its bytes
// come with the answer.
EMSCRIPTEN_KEEPALIVE const char *webBatchAdd(const char *fileName, const unsigned char *bytes, int len) {
    Captured c;
    captureBegin(&c, "mepbatch");
    // An MTF unit goes through its design sheet, as mepbatch takes it.
    static std::string sheetOfUnit;
    int opened = 0;
    if (isUnitFile(fileName))
        opened = openUnitBytes(&InBatch.run, fileName, reinterpret_cast<const char *>(bytes), static_cast<size_t>(len), &sheetOfUnit);
    else
        openDesignBytes(&InBatch.run, fileName, bytes, static_cast<size_t>(len));
    BatchSheet sheet = batchConvert(&Current, &InBatch.run, fileName, opened, {writeFile, nullptr, &InBatch});
    PieceLine line = batchRecord(&Current, fileName, sheet.written, sheet.result);
    captureEnd(&c);
    JsonText j;
    jsonOpen(&j, nullptr, '{');
    jsonString(&j, "line", lineText(line));
    jsonBool(&j, "written", sheet.written);
    jsonStrings(&j, "stderr", c.reports);
    if (sheet.read) flawsTo(&j, "flaws", InBatch.run.flaws, InBatch.run.outcome);
    if (!sheet.written) return answer(&j);
    std::string file = std::string(InBatch.run.mech.Code) + ".mec";
    jsonString(&j, "file", dosText(file.data(), file.size()));
    return answer(&j, InBatch.file.bytes, static_cast<size_t>(InBatch.file.len));
}

// The file that came with the last answer, and how many bytes it holds (0
// when none came).
EMSCRIPTEN_KEEPALIVE const unsigned char *webFileBytes() { return FileBytes; }
EMSCRIPTEN_KEEPALIVE int webFileLength() { return static_cast<int>(FileLength); }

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

}  // extern "C"
