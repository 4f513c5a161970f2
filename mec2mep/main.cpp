// mec2mep [--nearest] [-o NAME.mep] FILE.mec: the design sheet of a mech
// file, which mep2mec converts back into the same file.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/console.h"
#include "base/os.h"
#include "base/program.h"
#include "base/replace.h"
#include "driver/reverse.h"
#include "output/mecfile.h"

namespace {

const ProgramHelp Help = {
    "Usage: mec2mep [--nearest] [-o NAME.mep] [--] FILE.mec",
    "Writes the design sheet of the mech file FILE.mec on standard output, or\n"
    "into NAME.mep with -o; converted by mep2mec it gives the same file byte for\n"
    "byte. A file holding what no sheet can give is refused with one line per\n"
    "such field (status 1); --nearest writes the nearest sheet anyway, with the\n"
    "same lines as warnings (status 2).\n"};

// Writes the sheet into `path` by the safe replace: a temporary file in the
// same folder, renamed over `path` once complete.
int writeSheet(const char *path, const std::string &sheet) {
    std::string folder;
    const char *name = osSplitPath(path, &folder);
    if (*name == 0 || strlen(name) >= sizeof Replacement{}.target) {
        report("cannot write '%s': %s", path, strerror(*name == 0 ? EISDIR : ENAMETOOLONG));
        return 1;
    }
    int dir = osOpenFolder(folder.c_str());
    if (dir < 0) {
        report("cannot open '%s': %s", folder.c_str(), strerror(errno));
        return 1;
    }
    // The sheet replaces a sheet, or takes a new name: a link, a device or
    // anything else of that name is left alone (-o /dev/stdout would
    // otherwise put a file in the place of the link).
    if (osEntryKind(dir, name) == EntryKind::Other) {
        report("cannot write '%s': not a regular file (leave out -o to print the sheet)", path);
        osCloseFolder(dir);
        return 1;
    }
    Replacement r;
    int status = beginReplace(&r, dir, name);
    if (status == 0)
        status = finishReplace(&r, reinterpret_cast<const unsigned char *>(sheet.data()), sheet.size());
    osCloseFolder(dir);
    return status;
}

}  // namespace

int main(int argc, char **argv) {
    startProgram("mec2mep", argc, &argv);
    bool nearest = false;
    const char *output = nullptr, *input = nullptr;
    const Option options[] = {{"--nearest", &nearest, nullptr}, {"-o", nullptr, &output}};
    Parsed parsed = parseArguments(argc, argv, Help, options, 2, 1, 1, &input);
    if (parsed != Parsed::Ok) return finishProgram(parsed == Parsed::Done ? 0 : 1);

    static unsigned char bytes[1 << 16];
    size_t len = 0, size = 0;
    if (loadMechFile(input, bytes, sizeof bytes, &len, &size) != 0) return finishProgram(1);
    MechFileView view;
    MechFileError error{};
    if (parseMechFilePrefix(bytes, len, size, &view, &error) != 0) {
        report("%s: offset %zu: %s", input, error.offset, error.why);
        return finishProgram(1);
    }
    static MechSheet result;
    int status = sheetFromMechFile(view, &result) == 0 ? 0 : nearest ? 2 : 1;
    for (int i = 0; i < result.problems; ++i)
        report("%s: offset %zu: %s", input, result.problem[i].offset, result.problem[i].why);
    if (status == 1) return finishProgram(1);
    // The sheet never takes the place of the mech file it was read from.
    if (output != nullptr && osSameFile(input, output)) {
        report("'%s' is the mech file read; not replaced by its sheet", output);
        return finishProgram(1);
    }
    if (output != nullptr) return finishProgram(writeSheet(output, result.sheet) != 0 ? 1 : status);
    // On a terminal the sheet is shown as DOS text, its control bytes visibly,
    // so a received file cannot steer the terminal; redirected, it passes as it is.
    consoleOpen(osStdoutIsTerminal() ? ConsoleMode::Terminal : ConsoleMode::Plain);
    consoleWrite(result.sheet.data(), result.sheet.size());
    return finishProgram(status);
}
