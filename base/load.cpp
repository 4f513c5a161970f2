// Whole input files, read in large runs.
#include "base/load.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/console.h"

int loadFile(const char *path, size_t max, std::string *bytes) {
    bytes->clear();
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        report("cannot open '%s': %s", path, strerror(errno));
        return 1;
    }
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        report("cannot read '%s': %s", path, strerror(EISDIR));
        return 1;
    }
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        bytes->reserve(static_cast<size_t>(st.st_size) < max ? static_cast<size_t>(st.st_size) : max);
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int e = errno;
            close(fd);
            report("cannot read '%s': %s", path, strerror(e));
            return 1;
        }
        if (n == 0) break;
        if (bytes->size() + static_cast<size_t>(n) > max) {
            close(fd);
            report("cannot read '%s': longer than %zu bytes", path, max);
            return 1;
        }
        bytes->append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return 0;
}
