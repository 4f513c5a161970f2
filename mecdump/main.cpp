// mecdump [--json | --svg] FILE.mec: shows what a mech file holds.
#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "base/program.h"
#include "mecdump/dump.h"
#include "output/mecfile.h"
#include "output/writer.h"

namespace {

const ProgramHelp Help = {
    "Usage: mecdump [--json | --svg] [--] FILE.mec",
    "Shows what a mech file holds: header, armour and structure, type codes,\n"
    "weapon list and slot lists; --json prints the same as one JSON object,\n"
    "--svg the record sheet as one SVG picture.\n"
    "A file that is not well formed is refused with its byte offset (status 1).\n"};

int usage() {
    fprintf(stderr, "%s\n", Help.usage);
    return finishProgram(1);
}

}  // namespace

int main(int argc, char **argv) {
    startProgram("mecdump");
    DumpFormat format = DumpFormat::Text;
    const char *name = nullptr;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (options && strcmp(arg, "--") == 0) {
            options = false;
        } else if (options && standardOption(arg, Help)) {
            return finishProgram(0);
        } else if (options && format == DumpFormat::Text && strcmp(arg, "--json") == 0) {
            format = DumpFormat::Json;
        } else if (options && format == DumpFormat::Text && strcmp(arg, "--svg") == 0) {
            format = DumpFormat::Svg;
        } else if ((options && arg[0] == '-') || name != nullptr) {
            return usage();
        } else {
            name = arg;
        }
    }
    if (name == nullptr) return usage();
    static unsigned char bytes[1 << 16];
    size_t len = 0, size = 0;
    if (loadMechFile(name, bytes, sizeof bytes, &len, &size) != 0) return finishProgram(1);
    return finishProgram(dumpMechFile(name, bytes, len, size, format, stdout));
}
