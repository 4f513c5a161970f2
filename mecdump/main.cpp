// mecdump [--json | --svg] FILE.mec: shows what a mech file holds.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "base/program.h"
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
    startProgram("mecdump");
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
    int fd = open(name, O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        report("cannot open '%s': %s", name, strerror(errno));
        return finishProgram(1);
    }
    if (S_ISDIR(st.st_mode)) {
        report("cannot read '%s': %s", name, strerror(EISDIR));
        return finishProgram(1);
    }
    // No mech file is larger than a few hundred bytes, so the first 64 KiB
    // decide whether the file is one; the rest is only counted, to say how many
    // bytes follow its last section marker.
    static unsigned char bytes[1 << 16], rest[1 << 16];
    static_assert(sizeof bytes >= MaxMechFile, "the kept bytes hold any mech file");
    size_t len = 0, size = 0;
    // A regular file tells its size; only the first bytes are read then.
    const bool sized = S_ISREG(st.st_mode);
    for (ssize_t got; !sized || len < sizeof bytes;) {
        unsigned char *to = len < sizeof bytes ? bytes + len : rest;
        size_t room = len < sizeof bytes ? sizeof bytes - len : sizeof rest;
        if ((got = read(fd, to, room)) == 0) break;
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            report("cannot read '%s': %s", name, strerror(errno));
            return finishProgram(1);
        }
        if (len < sizeof bytes) len += static_cast<size_t>(got);
        size += static_cast<size_t>(got);
    }
    close(fd);
    if (sized && static_cast<size_t>(st.st_size) > size) size = static_cast<size_t>(st.st_size);
    return finishProgram(dumpMechFile(name, bytes, len, size, format, stdout));
}
