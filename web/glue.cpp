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
#include "base/text.h"
#include "driver/batch.h"
#include "driver/check.h"
#include "driver/picture.h"
#include "driver/reverse.h"
#include "driver/run.h"
#include "render/dump.h"
#include "render/svg.h"
#include "output/mecfile.h"
#include "output/writer.h"
#include "record/mech.h"

namespace {

using nlohmann::json;

// A line of the core that may hold the file names `names`, as messageText
// puts them into a line: the names are the page's own UTF-8 text, and stay
// so; every other byte is a DOS byte of the file or the core's own ASCII.
std::string lineText(const char *line, size_t len, const std::vector<std::string> &names) {
    std::string s;
    for (size_t i = 0; i < len;) {
        const std::string *name = nullptr;
        for (const std::string &n : names) {
            bool longer = name == nullptr || n.size() > name->size();
            if (!n.empty() && longer && n.size() <= len - i && n.compare(0, n.size(), line + i, n.size()) == 0) {
                name = &n;
            }
        }
        if (name != nullptr) {
            s += *name;
            i += name->size();
        } else {
            s += dosText(line + i, 1);
            ++i;
        }
    }
    return s;
}

std::string lineText(const std::string &line, const std::vector<std::string> &names) {
    return lineText(line.data(), line.size(), names);
}

// What a run printed: its console pieces (the plain ones joined, each one in
// an attribute on its own) and its diagnostic lines, kept as bytes until the
// file names they may hold are known (see reportsOf).
struct Captured {
    json console = json::array();
    std::vector<std::string> reports;
    std::string text;
    int attribute = -1;

    // The diagnostic lines as text, `names` (the file names of the run, as
    // the page gave them) kept as they are.
    json reportsOf(const std::vector<std::string> &names) const {
        json lines = json::array();
        for (const std::string &r : reports) lines.push_back(lineText(r, names));
        return lines;
    }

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

void onReport(void *context, const char *text, size_t len) {
    static_cast<Captured *>(context)->reports.emplace_back(text, len);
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

// Bytes travel as hex digits: a short text that JSON carries as it is.
std::string hexOf(const unsigned char *bytes, size_t len) {
    return hexBytes(reinterpret_cast<const char *>(bytes), len);
}

json checkOf(const SheetOutcome &outcome, const SheetFlaws &flaws) {
    CheckReport report;
    checkDesign(outcome, flaws, &report);
    json lines = json::array();
    // mepcheck's texts are UTF-8 already: blanks as middle dots, other bytes as \xNN.
    for (const CheckLine &l : report.lines) {
        lines.push_back({{"sheetLine", l.sheetLine}, {"loc", l.loc}, {"item", l.item}, {"became", l.became},
                         {"unrecognised", l.unrecognised}, {"suggestion", l.suggestion}, {"text", l.text}});
    }
    return {{"lines", lines}, {"summary", report.summary}, {"unrecognised", report.unrecognised},
            {"notPlaced", report.notPlaced}, {"status", report.status}};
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

// The critical lines that were not recognised, by their sheet line and their
// item text (from column 7, without its padding blanks).
json unrecognisedOf(const SheetOutcome &outcome) {
    json list = json::array();
    for (const CritLine &l : outcome.crits) {
        if (isRecognised(l)) continue;
        size_t len = strlen(l.text);
        const char *item = len > 7 ? l.text + 7 : l.text + len;
        size_t n = strlen(item);
        while (n > 0 && item[n - 1] == ' ') --n;
        list.push_back({{"line", l.sheetLine}, {"text", dosText(item, n)}});
    }
    return list;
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
    json j = {{"status", status}, {"stderr", c.reportsOf({messageText(name)})}};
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

const char *answer(const json &j) {
    // A byte that is not UTF-8 would stop the dump: it shows as U+FFFD.
    Result = j.dump(-1, ' ', false, json::error_handler_t::replace);
    return Result.c_str();
}

Conversion Run;  // large: one for the whole page
MechFile File;

// The batch being put together: each sheet converted as it is added.
Batch Current;

}  // namespace

extern "C" {

// Converts the sheet `bytes` opened as `fileName`, as `mep2mec` does. The
// answer: status, the console in its attributes, the lines on standard error
// (warnings, then on failure the reason), the mech file's name and bytes,
// mepcheck's report on the same reading, what looks wrong with the sheet
// (`flaws`, see flawsOf) and the record of the file written.
EMSCRIPTEN_KEEPALIVE const char *webConvert(const char *fileName, const unsigned char *bytes, int len) {
    Captured c;
    captureBegin(&c, "mep2mec");
    int status = convertBytes(&Run, fileName, bytes, static_cast<size_t>(len), &File);
    captureEnd(&c);
    json j = {{"status", status}, {"console", c.console}, {"stderr", c.reportsOf({messageText(fileName)})},
              {"check", checkOf(Run.outcome, Run.flaws)}, {"flaws", flawsOf(Run.flaws, Run.outcome)}};
    if (status == 0) {
        // The file's name as the page shows it, and as mecdump names it.
        std::string code = Mech.Code;
        std::string file = dosText(code.data(), code.size()) + ".mec";
        j["file"] = file;
        j["mec"] = hexOf(File.bytes, static_cast<size_t>(File.len));
        j["record"] = recordOf(file.c_str(), File.bytes, static_cast<size_t>(File.len), &Run.outcome);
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
EMSCRIPTEN_KEEPALIVE const char *webSheet(const char *fileName, const unsigned char *bytes, int len) {
    Captured c;
    captureBegin(&c, "mec2mep");
    static MechFileView view;
    static MechSheet result;
    MechFileError error{};
    size_t size = static_cast<size_t>(len);
    json j;
    if (parseMechFilePrefix(bytes, size, size, &view, &error) != 0) {
        report("%s: offset %zu: %s", fileName, error.offset, error.why);
        captureEnd(&c);
        j = {{"status", 1}, {"stderr", c.reportsOf({messageText(fileName)})}};
        return answer(j);
    }
    int status = sheetFromMechFile(view, &result) == 0 ? 0 : 1;
    for (int i = 0; i < result.problems; ++i)
        report("%s: offset %zu: %s", fileName, result.problem[i].offset, result.problem[i].why);
    captureEnd(&c);
    j = {{"status", status}, {"stderr", c.reportsOf({messageText(fileName)})},
         {"sheet", hexOf(reinterpret_cast<const unsigned char *>(result.sheet.data()), result.sheet.size())}};
    return answer(j);
}

// Starts a batch, as one run of `mepbatch` over the sheets added next.
EMSCRIPTEN_KEEPALIVE void webBatchBegin() { Current = Batch{}; }

// Converts the sheet `bytes` named `fileName` as the next of the batch, with
// its rule for a code an earlier sheet gave. The answer: the sheet's report
// line, its console and diagnostics, what looks wrong with the sheet when it
// could be read (`flaws`), and the file's name and bytes when it was written.
EMSCRIPTEN_KEEPALIVE const char *webBatchAdd(const char *fileName, const unsigned char *bytes, int len) {
    Captured c;
    captureBegin(&c, "mepbatch");
    openDesignBytes(&Run, fileName, bytes, static_cast<size_t>(len));
    int read = readDesign(&Run);
    if (read == 0) warnFlaws(Run);
    bool mayWrite = batchMayWrite(&Current, fileName, read);
    bool written = mayWrite && mechFileBytes(&File) == 0;
    if (mayWrite && !written) batchRelease(&Current, fileName, Mech.Code);
    // The sheet whose code this one repeats, when one does: its name is in
    // the line that says so.
    auto earlier = Current.written.find(Mech.Code);
    std::vector<std::string> names = {messageText(fileName)};
    if (earlier != Current.written.end()) names.push_back(messageText(earlier->second.c_str()));
    std::string line = batchRecord(&Current, fileName, written, Run.outcome);
    captureEnd(&c);
    json j = {{"line", lineText(line, names)}, {"written", written}, {"stderr", c.reportsOf(names)},
              {"unrecognised", read == 0 ? unrecognisedOf(Run.outcome) : json::array()}};
    if (read == 0) j["flaws"] = flawsOf(Run.flaws, Run.outcome);
    if (written) {
        std::string file = std::string(Mech.Code) + ".mec";
        j["file"] = dosText(file.data(), file.size());
        j["mec"] = hexOf(File.bytes, static_cast<size_t>(File.len));
    }
    return answer(j);
}

// The batch's closing lines: "Converted N of M sheets", then the failures.
EMSCRIPTEN_KEEPALIVE const char *webBatchEnd() {
    json j = {{"summary", json::array()}, {"failed", Current.failed.size()}};
    // After the count, one line for each failed sheet, in order, naming it.
    std::vector<std::string> lines = batchSummary(Current);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> names;
        if (i > 0 && i <= Current.failed.size()) names.push_back(messageText(Current.failed[i - 1].c_str()));
        j["summary"].push_back(lineText(lines[i], names));
    }
    return answer(j);
}

}  // extern "C"
