// mecdump [--json | --svg] FILE.mec: shows what a mech file holds.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "driver/console.h"
#include "mecdump/dump.h"

int main(int argc, char **argv) {
    ProgramName = "mecdump";
    DumpFormat format = DumpFormat::Text;
    if (argc == 3 && strcmp(argv[1], "--json") == 0) format = DumpFormat::Json;
    if (argc == 3 && strcmp(argv[1], "--svg") == 0) format = DumpFormat::Svg;
    if (argc != 2 + (format != DumpFormat::Text ? 1 : 0) || argv[argc - 1][0] == '-') {
        fprintf(stderr, "usage: mecdump [--json | --svg] FILE.mec\n");
        return 1;
    }
    const char *name = argv[argc - 1];
    int fd = open(name, O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        report("cannot open '%s': %s", name, strerror(errno));
        return 1;
    }
    if (S_ISDIR(st.st_mode)) {
        report("cannot read '%s': %s", name, strerror(EISDIR));
        return 1;
    }
    // No mech file is larger than a few hundred bytes; what follows its last
    // section marker is reported as such.
    static unsigned char bytes[1 << 16];
    size_t len = 0;
    for (ssize_t got; len < sizeof bytes && (got = read(fd, bytes + len, sizeof bytes - len)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            report("cannot read '%s': %s", name, strerror(errno));
            return 1;
        }
        len += static_cast<size_t>(got);
    }
    close(fd);
    int status = dumpMechFile(name, bytes, len, format, stdout);
    if (fflush(stdout) != 0 || ferror(stdout)) {
        report("cannot write standard output: %s", strerror(errno));
        status = 1;
    }
    return status;
}
