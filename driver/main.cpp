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
        fprintf(stderr, "mep2mec: expected one argument, the design name\n");
        return 1;
    }
    consoleOpen(isatty(STDOUT_FILENO) == 1);
    int status = convertDesign(argv[1]);
    // Lines that never reached standard output are a failure too.
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "mep2mec: cannot write standard output: %s\n", strerror(errno));
        status = 1;
    }
    return status;
}
