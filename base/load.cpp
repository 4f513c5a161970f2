// Whole input files, read in large runs.
#include "base/load.h"

#include <cerrno>
#include <cstring>

#include "base/console.h"
#include "base/os.h"

namespace {

// Reads the file `path` open as `fd` into `bytes`, and closes it.
int loadOpened(int fd, long long size, const char *path, size_t max, std::string *bytes) {
    // The size is only a hint for the reservation: -1 or 0 reserves nothing, and a size above
    // `max` reserves `max`. The loop still reads to the real end, since a file can grow meanwhile.
    if (size > 0) bytes->reserve(static_cast<size_t>(size) < max ? static_cast<size_t>(size) : max);
    char buffer[1 << 16];
    for (;;) {
        long n = osRead(fd, buffer, sizeof buffer);
        if (n < 0) {
            // Kept before osClose, which may change errno.
            int e = errno;
            osClose(fd);
            report("cannot read '%s': %s", path, strerror(e));
            return 1;
        }
        if (n == 0) break;
        // Tested before the append, so `bytes` never holds more than `max`: with `max` 100000, a
        // full run of 65536 fits and a second one (131072) is refused.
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

}  // namespace

int loadFile(const char *path, size_t max, std::string *bytes) {
    bytes->clear();
    long long size = -1;
    int fd = osOpenRead(path, &size);
    if (fd < 0) {
        // A folder opens, but is no file to read.
        report("cannot %s '%s': %s", errno == EISDIR ? "read" : "open", path, strerror(errno));
        return 1;
    }
    return loadOpened(fd, size, path, max, bytes);
}

int loadEntry(const char *path, size_t max, std::string *bytes) {
    bytes->clear();
    long long size = -1;
    const char *kind = nullptr;
    int fd = osOpenEntry(path, &size, &kind);
    if (fd >= 0) return loadOpened(fd, size, path, max, bytes);
    // A `kind` means the entry was refused for what it is, and errno then says nothing about it,
    // so it is tested first.
    if (kind != nullptr)
        report("cannot read '%s': not a regular file (%s)", path, kind);
    else
        report("cannot open '%s': %s", path, strerror(errno));
    return 1;
}
