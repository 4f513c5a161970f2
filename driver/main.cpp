// mep2mec NAME: converts the design sheet NAME.mep into the mech file <Code>.mec.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "driver/console.h"
#include "driver/run.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        printf("Usage: MechName\n");
        report("expected one argument, the design name");
        return 1;
    }
    consoleOpen(isatty(STDOUT_FILENO) == 1 ? ConsoleMode::Terminal : ConsoleMode::Plain);
    int status = convertDesign(argv[1]);
    // Lines that never reached standard output are a failure too.
    if (fflush(stdout) != 0 || ferror(stdout)) {
        report("cannot write standard output: %s", strerror(errno));
        status = 1;
    }
    return status;
}
