// mtf2mep [--strict] [-o NAME.mep] FILE.mtf: the design sheet of an MTF
// unit, which mep2mec converts into the unit's mech file.
#include <cstdio>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/load.h"
#include "base/os.h"
#include "base/program.h"
#include "base/replace.h"
#include "mtf/sheet.h"

namespace {

const ProgramHelp Help = {
    "Usage: mtf2mep [--strict] [-o NAME.mep] [--] FILE.mtf",
    "Writes the design sheet of the MTF unit FILE.mtf on standard output, or into\n"
    "NAME.mep with -o; mep2mec converts it into the unit's mech file. What cannot\n"
    "reach the game (equipment the catalogue lacks, Clan tech, kinds the sheet has\n"
    "no word for) is reported, one line each (status 2); with --strict nothing is\n"
    "written then (status 1). A file that is no MTF unit is refused with its line.\n"};

}  // namespace

// Exit status 0 means a sheet with no reports, 2 a sheet with at least one report, and 1 that the
// run was refused or failed. Each return goes through finishProgram, which is handed that status.
int main(int argc, char **argv) {
    startProgram("mtf2mep", argc, &argv);
    bool strict = false;
    const char *output = nullptr, *input = nullptr;
    const Option options[] = {{"--strict", &strict, nullptr}, {"-o", nullptr, &output}};
    Parsed parsed = parseArguments(argc, argv, Help, options, 2, 1, 1, &input);
    // Parsed::Done ends the run with status 0 before a file is loaded; a result other than Ok and
    // Done gives 1.
    if (parsed != Parsed::Ok) return finishProgram(parsed == Parsed::Done ? 0 : 1);

    std::string bytes;
    if (loadFile(input, MaxMtfFile, &bytes) != 0) return finishProgram(1);
    std::string sheet;
    std::vector<std::string> reports;
    MtfError error;
    if (mtfSheet(bytes.data(), bytes.size(), &sheet, &reports, &error) != 0) {
        report("%s: line %ld: %s", input, error.line, error.why.c_str());
        return finishProgram(1);
    }
    // The report lines come without the file's name, so it is put in front here. They are printed
    // before the --strict test, so a refused run still shows what caused the refusal.
    for (const std::string &line : reports) report("%s: %s", input, line.c_str());
    if (strict && !reports.empty()) {
        report("%s: not written: --strict and %zu thing%s that cannot reach the game", input, reports.size(),
               reports.size() == 1 ? "" : "s");
        return finishProgram(1);
    }
    int status = reports.empty() ? 0 : 2;
    // Must stand before replaceOutput, which would otherwise put the sheet in place of the unit
    // just read. Status is 1 here even when there were no reports.
    if (output != nullptr && sameFile(input, output)) {
        report("'%s' is the unit file read; not replaced by its sheet", output);
        return finishProgram(1);
    }
    const unsigned char *data = reinterpret_cast<const unsigned char *>(sheet.data());
    // A failed write gives 1 and hides the 2 that reports would have given.
    if (output != nullptr) return finishProgram(replaceOutput(output, data, sheet.size(), "sheet") != 0 ? 1 : status);
    // On a terminal the sheet is shown as DOS text, its control bytes visibly;
    // redirected, it passes as it is.
    consoleOpen(osStdoutIsTerminal() ? ConsoleMode::Terminal : ConsoleMode::Plain);
    consoleWrite(sheet.data(), sheet.size());
    return finishProgram(status);
}
