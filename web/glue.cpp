// The page's entry points into the core compiled to WebAssembly. Each takes
// the bytes of a file the user opened and gives back one JSON text, made of
// what the core's own functions answer: the run from bytes to bytes with its
// console captured, mepcheck's report, the batch's rule and lines, mecdump's
// decoding and the record sheet picture. Nothing here converts, checks or
// decodes on its own; it only puts the answers into JSON.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <emscripten/emscripten.h>

#define JSON_NOEXCEPTION  // no exceptions in the page either; a misuse aborts
#include <nlohmann/json.hpp>

#include "base/console.h"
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

using nlohmann::json;

// A line of the core as text: its file names are the page's own UTF-8 text,
// and stay so; every other byte is a DOS byte of the file or the core's own
// ASCII.
std::string lineText(const PieceLine &line) {
    std::string s;
    for (const LinePiece &p : line) s += p.name ? p.text : dosText(p.text.data(), p.text.size());
    return s;
}

// What a run printed: its console pieces (the plain ones joined, each one in
// an attribute on its own) and its diagnostic lines.
struct Captured {
    json console = json::array();
    json reports = json::array();
    std::string text;
    int attribute = -1;

    void flush() {
        if (!text.empty()) console.push_back({{"text", dosText(text.data(), text.size())}, {"attr", attribute}});
        text.clear();
    }
};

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
ConsoleSink Sink;
void captureBegin(Captured *c, const char *program) {
    ProgramName = program;
    Sink = {onLine, onReport, c};
    consoleOpen(ConsoleMode::Captured);
    consoleCapture(&Sink);
}

void captureEnd(Captured *c) {
    consoleCapture(nullptr);
    c->flush();
}

json checkOf(const SheetOutcome &outcome, const SheetFlaws &flaws) {
    CheckReport checked;
    checkDesign(outcome, flaws, &checked);
    json lines = json::array();
    // mepcheck's texts are UTF-8 already: blanks as middle dots, other bytes as \xNN.
    for (const CheckLine &l : checked.lines) {
        lines.push_back({{"sheetLine", l.sheetLine}, {"loc", l.loc}, {"item", l.item}, {"became", l.became},
                         {"unrecognised", l.unrecognised}, {"suggestion", l.suggestion}, {"text", l.text}});
    }
    return {{"lines", lines}, {"summary", checked.summary}, {"unrecognised", checked.unrecognised},
            {"notPlaced", checked.notPlaced}, {"status", checked.status}};
}

// What looks wrong with the sheet, field by field as the core reports it,
// with `warning`, the text of the programs' warning line after the sheet's
// name ("" when there is none). Each line listed comes with its item text.
json flawsOf(const SheetFlaws &f, const SheetOutcome &outcome) {
    auto linesAt = [&outcome](const int16_t *rows, int n) {
        json list = json::array();
        for (int i = 0; i < n; ++i) {
            const CritLine &line = outcome.crits[rows[i]];
            size_t len = strlen(line.text);
            std::string item = len > CritTextColumn ? dosText(line.text + CritTextColumn, len - CritTextColumn) : "";
            list.push_back({{"sheetLine", line.sheetLine}, {"item", item}});
        }
        return list;
    };
    return {{"flawed", hasFlaws(f)}, {"warning", flawWarning(f)},
            {"empty", f.empty}, {"notText", notText(f)}, {"mechFile", f.mechFile}, {"nulLine", f.nulLine},
            {"lines", f.lines}, {"firstCrit", f.firstCrit}, {"lastCrit", f.lastCrit}, {"cut", f.cut},
            {"ctrlZLine", f.ctrlZLine}, {"afterCtrlZ", f.afterCtrlZ}, {"nulAfterCtrlZ", f.nulAfterCtrlZ},
            {"emptyCode", f.emptyCode}, {"nameHoldsCode", f.nameHoldsCode},
            {"notPlaced", linesAt(f.notPlacedRows, f.notPlaced)},
            {"unrecognised", linesAt(f.unrecognisedRows, f.unrecognised)}};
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

json linesOf(const std::string &text) {
    json lines = json::array();
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The record of the mech file `bytes`: the picture and mecdump's text, or
// mecdump's message when the file is not well formed. With `outcome` (the
// run that wrote the file) the picture numbers the slots as the sheet does.
json recordOf(const char *name, const unsigned char *bytes, size_t len, const SheetOutcome *outcome = nullptr) {
    Captured c;
    captureBegin(&c, "mecdump");
    std::string svg, text;
    int status = dumpTo(name, bytes, len, DumpFormat::Svg, &svg);
    if (status == 0) dumpTo(name, bytes, len, DumpFormat::Text, &text);
    captureEnd(&c);
    json j = {{"status", status}, {"stderr", c.reports}};
    if (status == 0) {
        static MechFileView view;
        static SheetSlots sheet;
        MechFileError error;
        if (outcome != nullptr && parseMechFile(bytes, len, &view, &error) == 0) {
            sheetSlotsOf(*outcome, view, &sheet);
            svg = renderSvg(view, &sheet);
        }
        j["svg"] = svg;
        j["text"] = linesOf(text);
    }
    return j;
}

std::string Result;  // the last answer, alive until the next call

// The file that comes with the last answer (a mech file, a design sheet),
// alive until the next call: the page copies it straight out of the
// module's memory (webFileBytes, webFileLength), as it is.
const unsigned char *FileBytes = nullptr;
size_t FileLength = 0;

const char *answer(const json &j, const unsigned char *bytes = nullptr, size_t len = 0) {
    FileBytes = bytes;
    FileLength = bytes != nullptr ? len : 0;
    // A byte that is not UTF-8 would stop the dump: it shows as U+FFFD.
    Result = j.dump(-1, ' ', false, json::error_handler_t::replace);
    return Result.c_str();
}

const unsigned char *bytesOf(const std::string &text) { return reinterpret_cast<const unsigned char *>(text.data()); }

Conversion Run;  // large: one for the whole page
MechFile File;

// The batch being put together: each sheet converted as it is added.
Batch Current;

// Lays out the record's file into the MechFile `context`, for batchConvert.
int writeFile(void *context) { return mechFileBytes(static_cast<MechFile *>(context)); }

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
    int status = convertBytes(&Run, fileName, bytes, static_cast<size_t>(len), &File);
    captureEnd(&c);
    json j = {{"status", status}, {"console", c.console}, {"stderr", c.reports},
              {"check", checkOf(Run.outcome, Run.flaws)}, {"flaws", flawsOf(Run.flaws, Run.outcome)}};
    if (status == 0) {
        // The file's name as the page shows it, and as mecdump names it.
        std::string code = Mech.Code;
        std::string file = dosText(code.data(), code.size()) + ".mec";
        j["file"] = file;
        j["record"] = recordOf(file.c_str(), File.bytes, static_cast<size_t>(File.len), &Run.outcome);
        return answer(j, File.bytes, static_cast<size_t>(File.len));
    }
    return answer(j);
}

// Decodes the mech file `bytes`, as `mecdump` and `mecdump --svg` do.
EMSCRIPTEN_KEEPALIVE const char *webDump(const char *fileName, const unsigned char *bytes, int len) {
    return answer(recordOf(fileName, bytes, static_cast<size_t>(len)));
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
    json j;
    if (parseMechFileNamed(fileName, bytes, size, size, &view) != 0) {
        captureEnd(&c);
        j = {{"status", 1}, {"stderr", c.reports}};
        return answer(j);
    }
    int status = sheetFromMechFile(view, &result) == 0 ? 0 : 1;
    for (const SheetProblem &p : result.problem) reportOffset(fileName, p.offset, p.why);
    captureEnd(&c);
    j = {{"status", status}, {"stderr", c.reports}, {"sheet", true}};
    return answer(j, bytesOf(result.sheet), result.sheet.size());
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
    json j = {{"status", status != 0 ? 1 : reports.empty() ? 0 : 2}, {"stderr", c.reports}};
    if (status != 0) return answer(j);
    j["sheet"] = true;
    return answer(j, bytesOf(sheet), sheet.size());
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
        return answer(json{{"status", 1}, {"stderr", c.reports}});
    }
    std::string unit;
    std::vector<std::string> differences;
    int status = mtfUnitChecked(view, &unit, &differences) == 0 ? 0 : 2;
    for (const std::string &d : differences) reportOf(FileName{fileName}, ": ", d);
    captureEnd(&c);
    return answer(json{{"status", status}, {"stderr", c.reports}, {"unit", unit}});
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
        opened = openUnitBytes(&Run, fileName, reinterpret_cast<const char *>(bytes), static_cast<size_t>(len), &sheetOfUnit);
    else
        openDesignBytes(&Run, fileName, bytes, static_cast<size_t>(len));
    BatchSheet sheet = batchConvert(&Current, &Run, fileName, opened, {writeFile, nullptr, &File});
    PieceLine line = batchRecord(&Current, fileName, sheet.written, sheet.result);
    captureEnd(&c);
    bool written = sheet.written;
    json j = {{"line", lineText(line)}, {"written", written}, {"stderr", c.reports}};
    if (sheet.read) j["flaws"] = flawsOf(Run.flaws, Run.outcome);
    if (written) {
        std::string file = std::string(Mech.Code) + ".mec";
        j["file"] = dosText(file.data(), file.size());
        return answer(j, File.bytes, static_cast<size_t>(File.len));
    }
    return answer(j);
}

// The file that came with the last answer, and how many bytes it holds (0
// when none came).
EMSCRIPTEN_KEEPALIVE const unsigned char *webFileBytes() { return FileBytes; }
EMSCRIPTEN_KEEPALIVE int webFileLength() { return static_cast<int>(FileLength); }

// The batch's closing lines: "Converted N of M sheets", then the failures.
EMSCRIPTEN_KEEPALIVE const char *webBatchEnd() {
    json j = {{"summary", json::array()}, {"failed", Current.failed.size()}};
    for (const PieceLine &line : batchSummary(Current)) j["summary"].push_back(lineText(line));
    return answer(j);
}

// The UTF-8 file name `name` as the page saves it, in a download or the zip:
// portableName's plain name for any system.
EMSCRIPTEN_KEEPALIVE const char *webSavedName(const char *name) {
    Result = portableName(name);
    return Result.c_str();
}

}  // extern "C"
