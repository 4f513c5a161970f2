// mep2mec NAME: converts the design sheet NAME.mep into the mech file <Code>.mec.
#include <cstdio>

#include "base/console.h"
#include "base/os.h"
#include "base/program.h"
#include "driver/run.h"

namespace {

// Runs one conversion from the command line. After startProgram, a lone standard option is
// answered from Help, a wrong argument count ends with status 1, and otherwise convertDesign does
// the work and supplies the status. Every return goes through finishProgram.
const ProgramHelp Help = {
    "Usage: mep2mec NAME",
    "Converts the design sheet NAME.mep into the mech file <Code>.mec in the\n"
    "current directory (not the sheet's), named after the design code on the\n"
    "sheet's second line. NAME is used unchanged; only where NAME.mep does not\n"
    "exist and NAME is itself a sheet ending in .mep (as a sheet dropped on the\n"
    "program is named) is NAME read. Status 0 when the file was written, 2 when\n"
    "it was written from a sheet that may be missing something (the sheet is not\n"
    "whole or not text, or a critical line was not recognised or placed), 1 when\n"
    "nothing was written.\n"};

}  // namespace

int main(int argc, char **argv) {
    startProgram("mep2mec", argc, &argv);
    // Tested before the argument is used as a design name, so an option is not looked for as a
    // sheet.
    if (argc == 2 && standardOption(argv[1], Help)) return finishProgram(0);
    if (argc != 2) {
        printf("Usage: MechName\n");
        report("expected one argument, the design name");
        return finishProgram(1);
    }
    // Chosen before the conversion prints anything; output that is not a terminal gets no escape
    // sequences.
    consoleOpen(osStdoutIsTerminal() ? ConsoleMode::Terminal : ConsoleMode::Plain);
    // The program's one run, in static storage: its value is large.
    static Conversion run;
    return finishProgram(convertDesign(&run, argv[1]));
}
