// mec2mtf [-o NAME.mtf] FILE.mec: the MTF unit of a mech file, for the
// tools of the community that keeps its designs in that format.
#include <cstdio>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/os.h"
#include "base/program.h"
#include "base/replace.h"
#include "base/text.h"
#include "driver/mtf.h"
#include "output/mecfile.h"

namespace {

const ProgramHelp Help = {
    "Usage: mec2mtf [-o NAME.mtf] [--] FILE.mec",
    "Writes the MTF unit of the mech file FILE.mec on standard output, or into\n"
    "NAME.mtf with -o; mtf2mep and mep2mec convert it back into the same file.\n"
    "Where a field of the file does not come back from the unit (MTF lists slots\n"
    "by position, the file by kind), one line says what differs (status 2). A\n"
    "file that is not a well-formed mech file is refused (status 1).\n"};

}  // namespace

int main(int argc, char **argv) {
    startProgram("mec2mtf", argc, &argv);
    const char *output = nullptr, *input = nullptr;
    const Option options[] = {{"-o", nullptr, &output}};
    Parsed parsed = parseArguments(argc, argv, Help, options, 1, 1, 1, &input);
    if (parsed != Parsed::Ok) return finishProgram(parsed == Parsed::Done ? 0 : 1);

    static LoadedMechFile file;
    if (readMechFile(input, &file) != 0) return finishProgram(1);
    const MechFileView &view = file.view;
    std::string unit;
    std::vector<std::string> differences;
    int status = mtfUnitChecked(view, &unit, &differences) == 0 ? 0 : 2;
    for (const std::string &d : differences) report("%s: %s", input, d.c_str());
    if (output != nullptr && sameFile(input, output)) {
        report("'%s' is the mech file read; not replaced by its unit", output);
        return finishProgram(1);
    }
    const unsigned char *data = reinterpret_cast<const unsigned char *>(unit.data());
    if (output != nullptr) return finishProgram(replaceOutput(output, data, unit.size(), "unit") != 0 ? 1 : status);
    // A terminal that does not read UTF-8 would take bytes of the unit's characters for C1 controls.
    const std::string shown = osStdoutIsTerminal() && !shownAsUtf8() ? c1BytesEscaped(unit) : unit;
    fwrite(shown.data(), 1, shown.size(), stdout);
    return finishProgram(status);
}
