// mecdump [--json | --svg] FILE.mec: shows what a mech file holds.
#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "base/os.h"
#include "base/program.h"
#include "base/text.h"
#include "output/mecfile.h"
#include "render/dump.h"
#include "output/writer.h"

namespace {

const ProgramHelp Help = {
    "Usage: mecdump [--json | --svg] [--] FILE.mec",
    "Shows what a mech file holds: header, armour and structure, type codes,\n"
    "weapon list and slot lists; --json prints the same as one JSON object,\n"
    "--svg the record sheet as one SVG picture.\n"
    "A file that is not well formed is refused with its byte offset (status 1).\n"};

}  // namespace

int main(int argc, char **argv) {
    startProgram("mecdump", argc, &argv);
    bool json = false, svg = false;
    const Option options[] = {{"--json", &json, nullptr}, {"--svg", &svg, nullptr}};
    const char *name = nullptr;
    Parsed parsed = parseArguments(argc, argv, Help, options, 2, 1, 1, &name);
    if (parsed == Parsed::Ok && json && svg) {
        fprintf(stderr, "%s\n", Help.usage);
        parsed = Parsed::Usage;
    }
    if (parsed != Parsed::Ok) return finishProgram(parsed == Parsed::Done ? 0 : 1);
    DumpFormat format = json ? DumpFormat::Json : svg ? DumpFormat::Svg : DumpFormat::Text;
    // A terminal that does not read UTF-8 gets the texts' bytes from 128 on as
    // \xNN; JSON and SVG keep their characters in a form that holds no C1 byte.
    const bool terminal = osStdoutIsTerminal();
    quoteHighBytes(terminal && !shownAsUtf8());
    static LoadedMechFile file;
    if (readMechFile(name, &file) != 0) return finishProgram(1);
    FILE *out = osConsoleTextBegin();
    printMechFile(name, file.size, file.view, format, terminal, out);
    osConsoleTextEnd(out);
    return finishProgram(0);
}
