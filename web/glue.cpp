// The page's entry points into the core compiled to WebAssembly. Each takes
// the bytes of a file the user opened and gives back one JSON text; the work
// is done by the same functions the programs run, over an in-memory file
// system, and this file only moves bytes in and puts what they printed into
// JSON. Nothing here converts, checks or decodes on its own.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <emscripten/emscripten.h>

#define JSON_NOEXCEPTION  // no exceptions in the page either; a misuse aborts
#include <nlohmann/json.hpp>

#include "base/text.h"
#include "base/console.h"
#include "driver/mech.h"
#include "driver/run.h"
#include "mecdump/dump.h"

// The companion programs' own entry points, linked in under these names.
int mepcheckMain(int argc, char **argv);
int mepbatchMain(int argc, char **argv);

namespace {

using nlohmann::json;

const char *const OutPath = "/tmp/stdout";
const char *const ErrPath = "/tmp/stderr";

std::string Result;  // the last answer, alive until the next call

bool readFile(const char *path, std::string *bytes) {
    FILE *f = fopen(path, "rb");
    if (f == nullptr) return false;
    bytes->clear();
    char buf[4096];
    for (size_t got; (got = fread(buf, 1, sizeof buf, f)) != 0;) bytes->append(buf, got);
    fclose(f);
    return true;
}

bool writeFile(const std::string &path, const unsigned char *bytes, size_t len) {
    FILE *f = fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = fwrite(bytes, 1, len, f) == len;
    return fclose(f) == 0 && ok;
}

// Empties the folder `dir` (one level: the page makes no deeper ones), creating it if needed.
void freshFolder(const char *dir) {
    mkdir(dir, 0755);
    if (DIR *d = opendir(dir)) {
        std::vector<std::string> names;
        while (dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
        closedir(d);
        for (const std::string &n : names) unlink((std::string(dir) + "/" + n).c_str());
    }
}

// Standard output and error go to files of their own while a run lasts.
void captureBegin() {
    fflush(stdout);
    fflush(stderr);
    freopen(OutPath, "w", stdout);
    freopen(ErrPath, "w", stderr);
}

void captureEnd(std::string *out, std::string *err) {
    fflush(stdout);
    fflush(stderr);
    readFile(OutPath, out);
    readFile(ErrPath, err);
}

json textOf(const std::string &bytes) { return dosText(bytes.data(), bytes.size()); }

// The lines of `bytes`, each without its line end, as DOS text; `utf8` when
// the program already printed them as UTF-8.
json linesOf(const std::string &bytes, bool utf8 = false) {
    json lines = json::array();
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        lines.push_back(utf8 ? json(line) : textOf(line));
        start = end + 1;
    }
    return lines;
}

// Bytes travel as hex digits: a short text that JSON carries as it is.
json bytesOf(const std::string &bytes) { return hexBytes(bytes.data(), bytes.size()); }

// The console's output on a terminal taken apart into runs of text, each
// with the attribute it is shown in (-1: none). The terminal form is the one
// that carries the attributes; without its escapes it is the plain output.
// Attributes: ANSI colour numbers back to console colours.
json consoleRuns(const std::string &shown) {
    static const int ConsoleOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    json runs = json::array();
    std::string text;
    int attribute = -1;
    auto flush = [&] {
        if (!text.empty()) runs.push_back({{"text", textOf(text)}, {"attr", attribute}});
        text.clear();
    };
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] != '\033' || i + 1 >= shown.size() || shown[i + 1] != '[') {
            text += shown[i];
            continue;
        }
        size_t end = shown.find_first_of("mHJ", i + 2);
        if (end == std::string::npos) break;
        if (shown[end] == 'm') {
            flush();
            std::vector<int> codes;
            for (size_t p = i + 2; p < end;) {
                codes.push_back(atoi(shown.c_str() + p));
                size_t semi = shown.find(';', p);
                p = semi == std::string::npos || semi > end ? end : semi + 1;
            }
            attribute = -1;
            if (codes.size() >= 3) {
                int fg = codes[1] >= 90 ? ConsoleOf[codes[1] - 90] + 8 : ConsoleOf[codes[1] - 30];
                int bg = ConsoleOf[codes[2] - 40];
                attribute = fg | bg << 4 | (codes.size() > 3 && codes[3] == 5 ? 128 : 0);
            }
        }
        i = end;
    }
    flush();
    return runs;
}

// The sheet's stem: its file name without ".mep", as mep2mec takes it.
std::string stemOf(const char *fileName) {
    std::string stem = fileName;
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".mep") == 0) stem.resize(stem.size() - 4);
    for (char &c : stem)
        if (c == '/') c = '_';
    return stem.empty() ? "sheet" : stem;
}

const char *answer(const json &j) {
    // A byte that is not UTF-8 would stop the dump: it shows as U+FFFD.
    Result = j.dump(-1, ' ', false, json::error_handler_t::replace);
    return Result.c_str();
}

}  // namespace

extern "C" {

// Converts the sheet `bytes` opened as `fileName`, as `mep2mec` does in a
// folder of its own. The answer: status, the console runs, the lines on
// standard error, and the written file's name and bytes.
EMSCRIPTEN_KEEPALIVE const char *webConvert(const char *fileName, const unsigned char *bytes, int len) {
    freshFolder("/run");
    chdir("/run");
    std::string stem = stemOf(fileName);
    json j;
    if (!writeFile(stem + ".mep", bytes, static_cast<size_t>(len))) {
        j["status"] = 1;
        j["stderr"] = {"mep2mec: the page has no room for this sheet"};
        return answer(j);
    }
    ProgramName = "mep2mec";
    consoleOpen(ConsoleMode::Terminal);
    captureBegin();
    int status = convertDesign(stem.c_str());
    std::string out, err;
    captureEnd(&out, &err);
    j["status"] = status;
    j["console"] = consoleRuns(out);
    j["stderr"] = linesOf(err);
    std::string mec;
    std::string file = std::string(Mech.Code) + ".mec";
    if (status == 0 && readFile(file.c_str(), &mec)) {
        j["file"] = textOf(file);
        j["fileHex"] = hexBytes(file.data(), file.size());
        j["mec"] = bytesOf(mec);
    }
    unlink((stem + ".mep").c_str());
    if (status == 0) unlink(file.c_str());
    return answer(j);
}

// Reports on every critical line of the sheet `bytes`, as `mepcheck` does.
EMSCRIPTEN_KEEPALIVE const char *webCheck(const char *fileName, const unsigned char *bytes, int len) {
    freshFolder("/run");
    chdir("/run");
    std::string stem = stemOf(fileName);
    json j;
    writeFile(stem + ".mep", bytes, static_cast<size_t>(len));
    char prog[] = "mepcheck";
    std::vector<char> arg(stem.begin(), stem.end());
    arg.push_back(0);
    char *argv[] = {prog, arg.data(), nullptr};
    captureBegin();
    int status = mepcheckMain(2, argv);
    std::string out, err;
    captureEnd(&out, &err);
    unlink((stem + ".mep").c_str());
    j["status"] = status;
    j["lines"] = linesOf(out, true);
    j["stderr"] = linesOf(err);
    return answer(j);
}

// Decodes the mech file `bytes`, as `mecdump --json` and `mecdump` do.
EMSCRIPTEN_KEEPALIVE const char *webDump(const char *fileName, const unsigned char *bytes, int len) {
    ProgramName = "mecdump";
    json j;
    captureBegin();
    int status = dumpMechFile(fileName, bytes, static_cast<size_t>(len), true, stdout);
    std::string record, err;
    captureEnd(&record, &err);
    j["status"] = status;
    j["stderr"] = linesOf(err);
    if (status == 0) {
        j["record"] = json::parse(record, nullptr, false);
        captureBegin();
        dumpMechFile(fileName, bytes, static_cast<size_t>(len), false, stdout);
        std::string text;
        captureEnd(&text, &err);
        j["text"] = linesOf(text);
    }
    return answer(j);
}

// A batch: sheets added one by one, then converted together as `mepbatch`
// converts a folder of them, with its rule for a code given twice and its
// summary. The sheets and the files written share one folder, as they would
// for `mepbatch *.mep` run in it.
EMSCRIPTEN_KEEPALIVE void webBatchBegin() { freshFolder("/batch"); }

// Adds the sheet `bytes` under the name `fileName`; returns 0, or 1 when a
// sheet of that name is already in the batch or there is no room for it.
EMSCRIPTEN_KEEPALIVE int webBatchAdd(const char *fileName, const unsigned char *bytes, int len) {
    std::string path = std::string("/batch/") + stemOf(fileName) + ".mep";
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return 1;
    return writeFile(path, bytes, static_cast<size_t>(len)) ? 0 : 1;
}

// Converts the batch in name order. The answer: status, mepbatch's lines and
// standard error, and every file written, by name, with its bytes.
EMSCRIPTEN_KEEPALIVE const char *webBatchRun() {
    chdir("/batch");
    std::vector<std::string> sheets;
    if (DIR *d = opendir(".")) {
        while (dirent *e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".mep") == 0) sheets.push_back(n);
        }
        closedir(d);
    }
    std::sort(sheets.begin(), sheets.end());
    char prog[] = "mepbatch";
    std::vector<char *> argv = {prog};
    for (std::string &s : sheets) argv.push_back(&s[0]);
    argv.push_back(nullptr);
    captureBegin();
    int status = mepbatchMain(static_cast<int>(argv.size()) - 1, argv.data());
    std::string lines, err;
    captureEnd(&lines, &err);
    json j;
    j["status"] = status;
    j["lines"] = linesOf(lines);
    j["stderr"] = linesOf(err);
    json files = json::array();
    std::vector<std::string> names;
    if (DIR *d = opendir(".")) {
        while (dirent *e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".mec") == 0) names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    for (const std::string &n : names) {
        std::string bytes;
        if (!readFile(n.c_str(), &bytes)) continue;
        files.push_back({{"name", textOf(n)}, {"nameHex", hexBytes(n.data(), n.size())}, {"mec", bytesOf(bytes)}});
    }
    j["files"] = files;
    webBatchBegin();
    return answer(j);
}

}  // extern "C"
