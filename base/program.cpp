// Start and end of every program.
#include "base/program.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "base/console.h"
#include "base/replace.h"

void startProgram(const char *name) {
    ProgramName = name;
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is this one.
        int null = open("/dev/null", fd == 2 ? O_WRONLY : O_RDONLY);
        if (null != fd) _exit(1);  // nothing can be said without a descriptor
    }
    signal(SIGPIPE, SIG_IGN);
    removeTemporaryOnSignals();
}

bool standardOption(const char *arg, const ProgramHelp &help) {
    if (strcmp(arg, "--help") == 0) {
        printf("%s\n%s", help.usage, help.description);
        return true;
    }
    if (strcmp(arg, "--version") == 0) {
        printf("%s %s\n", ProgramName, ProgramVersion);
        return true;
    }
    return false;
}

int finishProgram(int status) {
    errno = 0;
    if (fflush(stdout) != 0 || ferror(stdout)) {
        report("cannot write standard output: %s", strerror(errno != 0 ? errno : EIO));
        status = 1;
    }
    return status;
}
