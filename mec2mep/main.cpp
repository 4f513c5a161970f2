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

}  // namespace

int main(int argc, char **argv) {
    startProgram("mec2mep", argc, &argv);
    bool nearest = false;
    const char *output = nullptr, *input = nullptr;
    const Option options[] = {{"--nearest", &nearest, nullptr}, {"-o", nullptr, &output}};
    Parsed parsed = parseArguments(argc, argv, Help, options, 2, 1, 1, &input);
    if (parsed != Parsed::Ok) return finishProgram(parsed == Parsed::Done ? 0 : 1);

    static LoadedMechFile file;
    if (readMechFile(input, &file) != 0) return finishProgram(1);
    static MechSheet result;
    int status = sheetFromMechFile(file.view, &result) == 0 ? 0 : nearest ? 2 : 1;
    for (const SheetProblem &p : result.problem) reportOffset(input, p.offset, p.why.c_str());
    if (status == 1) return finishProgram(1);
    // The sheet never takes the place of the mech file it was read from.
    if (output != nullptr && sameFile(input, output)) {
        report("'%s' is the mech file read; not replaced by its sheet", output);
        return finishProgram(1);
    }
    if (output != nullptr) {
        const unsigned char *sheet = reinterpret_cast<const unsigned char *>(result.sheet.data());
        return finishProgram(replaceOutput(output, sheet, result.sheet.size(), "sheet") != 0 ? 1 : status);
    }
    // On a terminal the sheet is shown as DOS text, its control bytes visibly,
    // so a received file cannot steer the terminal; redirected, it passes as it is.
    consoleOpen(osStdoutIsTerminal() ? ConsoleMode::Terminal : ConsoleMode::Plain);
    consoleWrite(result.sheet.data(), result.sheet.size());
    return finishProgram(status);
}
