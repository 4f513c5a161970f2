// Whole input files, read in large runs.
#include "base/load.h"

#include <cerrno>
#include <cstring>

#include "base/console.h"
#include "base/os.h"

int loadFile(const char *path, size_t max, std::string *bytes) {
    bytes->clear();
    long long size = -1;
    int fd = osOpenRead(path, &size);
    if (fd < 0) {
        // A folder opens, but is no file to read.
        report("cannot %s '%s': %s", errno == EISDIR ? "read" : "open", path, strerror(errno));
        return 1;
    }
    if (size > 0) bytes->reserve(static_cast<size_t>(size) < max ? static_cast<size_t>(size) : max);
    char buffer[1 << 16];
    for (;;) {
        long n = osRead(fd, buffer, sizeof buffer);
        if (n < 0) {
            int e = errno;
            osClose(fd);
            report("cannot read '%s': %s", path, strerror(e));
            return 1;
        }
        if (n == 0) break;
        if (bytes->size() + static_cast<size_t>(n) > max) {
            osClose(fd);
            report("cannot read '%s': longer than %zu bytes", path, max);
            return 1;
        }
        bytes->append(buffer, static_cast<size_t>(n));
    }
    osClose(fd);
    return 0;
}
