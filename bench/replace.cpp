// Times what the writer's safe replace costs the file system: creating and
// writing a small temporary file, then renaming it over an existing file,
// 1000 times in the folder given. Prints the mean of each in microseconds.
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

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2 || chdir(argv[1]) != 0) {
        fprintf(stderr, "usage: replace FOLDER\n");
        return 2;
    }
    static const char bytes[389] = {0};  // the size of the example's mech file
    double create = 0, rename = 0;
    for (int i = 0; i < 1000; ++i) {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        int fd = open("replace.tmp", O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0 || write(fd, bytes, sizeof bytes) != static_cast<ssize_t>(sizeof bytes) || close(fd) != 0) return 1;
        create += since(t);
        if (::rename("replace.tmp", "replace.mec") != 0) return 1;
        rename += since(t);
    }
    unlink("replace.mec");
    printf("%.1f %.1f\n", create / 1000, rename / 1000);
    return 0;
}
