// mecdump [--json] FILE.mec: shows what a mech file holds.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "base/program.h"
#include "mecdump/dump.h"

namespace {

const ProgramHelp Help = {
    "Usage: mecdump [--json] [--] FILE.mec",
    "Shows what a mech file holds: header, armour and structure, type codes,\n"
    "weapon list and slot lists; --json prints the same as one JSON object.\n"
    "A file that is not well formed is refused with its byte offset (status 1).\n"};

int usage() {
    fprintf(stderr, "%s\n", Help.usage);
    return finishProgram(1);
}

}  // namespace

int main(int argc, char **argv) {
    startProgram("mecdump");
    bool json = false;
    const char *name = nullptr;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (options && strcmp(arg, "--") == 0) {
            options = false;
        } else if (options && standardOption(arg, Help)) {
            return finishProgram(0);
        } else if (options && strcmp(arg, "--json") == 0) {
            json = true;
        } else if ((options && arg[0] == '-') || name != nullptr) {
            return usage();
        } else {
            name = arg;
        }
    }
    if (name == nullptr) return usage();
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
    // No mech file is larger than a few hundred bytes; what follows its last
    // section marker is reported as such.
    static unsigned char bytes[1 << 16];
    size_t len = 0;
    for (ssize_t got; len < sizeof bytes && (got = read(fd, bytes + len, sizeof bytes - len)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            report("cannot read '%s': %s", name, strerror(errno));
            return finishProgram(1);
        }
        len += static_cast<size_t>(got);
    }
    close(fd);
    return finishProgram(dumpMechFile(name, bytes, len, json, stdout));
}
