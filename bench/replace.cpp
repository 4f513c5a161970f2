// Times what replacing the mech file costs the file system, 1000 times in the
// folder given: a plain replace (create and write a small temporary file,
// rename it over the old one) and the durable one the writer makes (the same
// with the file synced before the rename and the folder after it). Prints
// the mean of create-and-write, of the plain rename and of the whole durable
// replace, in microseconds.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace {

double since(timespec &start) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    double us = (now.tv_sec - start.tv_sec) * 1e6 + (now.tv_nsec - start.tv_nsec) / 1e3;
    start = now;
    return us;
}

const char Bytes[389] = {0};  // the size of the example's mech file

bool createAndWrite(bool sync) {
    int fd = open("replace.tmp", O_WRONLY | O_CREAT | O_EXCL, 0666);
    return fd >= 0 && write(fd, Bytes, sizeof Bytes) == static_cast<ssize_t>(sizeof Bytes) &&
           (!sync || fsync(fd) == 0) && close(fd) == 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2 || chdir(argv[1]) != 0) {
        fprintf(stderr, "usage: replace FOLDER\n");
        return 2;
    }
    int folder = open(".", O_RDONLY | O_DIRECTORY);
    double create = 0, rename = 0, durable = 0;
    for (int i = 0; i < 1000; ++i) {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        if (!createAndWrite(false)) return 1;
        create += since(t);
        if (::rename("replace.tmp", "replace.mec") != 0) return 1;
        rename += since(t);
        if (!createAndWrite(true) || ::rename("replace.tmp", "replace.mec") != 0 || fsync(folder) != 0) return 1;
        durable += since(t);
    }
    unlink("replace.mec");
    printf("%.1f %.1f %.1f\n", create / 1000, rename / 1000, durable / 1000);
    return 0;
}
