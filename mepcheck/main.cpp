// mepcheck NAME: reads NAME.mep exactly as the converter does, writes nothing,
// and tells for every critical line what the converter made of it. A line
// that became nothing gets the nearest catalogue text and what differs.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/console.h"
#include "base/names.h"
#include "base/os.h"
#include "base/program.h"
#include "base/text.h"
#include "driver/check.h"
#include "driver/run.h"
#include "output/writer.h"

namespace {

const ProgramHelp Help = {
    "Usage: mepcheck [--] NAME",
    "Reads the design sheet NAME.mep exactly as mep2mec does (NAME itself only\n"
    "where NAME.mep does not exist and NAME is a sheet ending in .mep), writes\n"
    "nothing, and tells for every critical line what it became; a line that\n"
    "became nothing gets the nearest catalogue text and what differs. Status 0 when every line\n"
    "was recognised and the sheet looks whole, 2 when some line was not\n"
    "recognised or placed or the sheet has a flaw it warns of (it ends early, it\n"
    "is not text, the code is empty), 1 when the sheet cannot be read or its\n"
    "code names no file mep2mec could write (it holds '/').\n"};

}  // namespace

int main(int argc, char **argv) {
    startProgram("mepcheck", argc, &argv);
    const char *name = nullptr;
    Parsed parsed = parseArguments(argc, argv, Help, nullptr, 0, 1, 1, &name);
    if (parsed != Parsed::Ok) return finishProgram(parsed == Parsed::Done ? 0 : 1);
    consoleOpen(ConsoleMode::Silent);
    // A terminal that does not read UTF-8 gets the texts' bytes from 128 on as \xNN.
    quoteHighBytes(osStdoutIsTerminal() && !shownAsUtf8());
    std::string path = sheetPathOf(name);
    static Conversion run;
    if (openDesign(&run, path.c_str()) != 0 || readDesign(&run) != 0) return finishProgram(1);

    warnFlaws(run);
    static CheckReport checked;
    checkDesign(run, &checked);
    FILE *out = osConsoleTextBegin();
    for (const CheckLine &line : checked.lines) fprintf(out, "%s\n", line.text.c_str());
    for (const std::string &line : checked.summary) fprintf(out, "%s\n", line.c_str());
    osConsoleTextEnd(out);
    // A code that names no file of the output folder: mep2mec writes nothing.
    if (refusedCode(run.mech.Code)) return finishProgram(1);
    return finishProgram(checked.status);
}
