// What the safe replace does the same on every system: the pending list, the
// temporary file's name, its writing, the line of a failed replace, and the
// output file of a program's -o, by the platform layer.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/console.h"
#include "base/formatter.h"
#include "base/os.h"
#include "base/replace.h"
#include "base/replace_parts.h"

// A handler that interrupts these sees each entry below the count whole: the
// entry is stored before the count grows, and a moved one before it shrinks.
void holdPending(PendingFiles &pending, const Replacement *r) {
    pending.entry[pending.count] = r;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    pending.count = pending.count + 1;
}

bool releasePending(PendingFiles &pending, const Replacement *r) {
    for (int i = 0; i < pending.count; ++i) {
        if (pending.entry[i] != r) continue;
        pending.entry[i] = pending.entry[pending.count - 1];
        std::atomic_signal_fence(std::memory_order_seq_cst);
        pending.count = pending.count - 1;
        return true;
    }
    return false;
}

void startReplacement(Replacement *r, int dir, const char *target) {
    r->dir = dir;
    r->fd = -1;
    r->created = 0;
    copyText(r->target, sizeof r->target, target);
    r->temporary[0] = 0;
}

void nameTemporary(Replacement *r, size_t keep, const unsigned char noise[8]) {
    static const char Alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // ".<target cut to keep>.<suffix>.tmp", which fits: keep + TemporaryAround <= NAME_MAX.
    char *at = r->temporary;
    *at++ = '.';
    at = putBytes(at, r->target, keep);
    *at++ = '.';
    for (int i = 0; i < 8; ++i) *at++ = Alphabet[noise[i] % (sizeof Alphabet - 1)];
    *putBytes(at, ".tmp", 4) = 0;
}

size_t keptOfTarget(const Replacement *r, size_t limit) {
    size_t len = strlen(r->target);
    return len < limit - TemporaryAround ? len : limit - TemporaryAround;
}

namespace {

// Writes all `len` bytes to `fd`; gives 0, or -1 with errno set.
int writeAll(int fd, const unsigned char *bytes, size_t len) {
    while (len > 0) {
        long n = osWrite(fd, bytes, len);
        if (n < 0) return -1;
        if (n == 0) {
            errno = EIO;  // not expected of a file: no progress is an error
            return -1;
        }
        bytes += n;
        len -= static_cast<size_t>(n);
    }
    return 0;
}

}  // namespace

bool writeTemporary(Replacement *r, const unsigned char *bytes, size_t len, bool (*durable)(int fd, int *err),
                    const char **failed, int *err) {
    *failed = nullptr;
    if (writeAll(r->fd, bytes, len) != 0) {
        *failed = "write";
        *err = errno;
    } else if (durable != nullptr && !durable(r->fd, err)) {
        *failed = "write";
    }
    // A file system may report a write's failure only at the close.
    if (osClose(r->fd) != 0 && *failed == nullptr) {
        *failed = "write";
        *err = errno;
    }
    r->fd = -1;
    return *failed == nullptr;
}

int failReplacement(Replacement *r, const char *failed, int err) {
    bool left = abandonReplace(r);
    reportReplaceFailure(r, failed, err != 0 ? err : EIO, left);
    return 1;
}

void closeTemporary(Replacement *r) {
    if (r->fd >= 0) osClose(r->fd);
    r->fd = -1;
}

void reportReplaceFailure(const Replacement *r, const char *failed, int err, bool left) {
    if (left)
        report("cannot %s '%s': %s; its temporary file '%s' is left behind", failed, r->target, osErrorText(err),
               r->temporary);
    else
        report("cannot %s '%s': %s", failed, r->target, osErrorText(err));
}

int replaceOutput(const char *path, const unsigned char *bytes, size_t len, const char *what) {
    std::string folder;
    const char *name = osSplitPath(path, &folder);
    // The size of `target` counts its closing zero: with a NAME_MAX of 255, a name of 255 bytes
    // passes and one of 256 is refused, which beginReplace would cut short without a word.
    if (*name == 0 || strlen(name) >= sizeof Replacement{}.target) {
        report("cannot write '%s': %s", path, strerror(*name == 0 ? EISDIR : ENAMETOOLONG));
        return 1;
    }
    int dir = osOpenFolder(folder.c_str());
    if (dir < 0) {
        report("cannot open '%s': %s", folder.c_str(), strerror(errno));
        return 1;
    }
    // Asked before beginReplace, whose POSIX form lets a symbolic link through and renames over
    // it.
    if (osEntryKind(dir, name) == EntryKind::Other) {
        report("cannot write '%s': not a regular file (leave out -o to print the %s)", path, what);
        osCloseFolder(dir);
        return 1;
    }
    Replacement r;
    // The pending list points at `r` and its cleanup goes through `dir`, so both must outlive
    // these two calls.
    int status = beginReplace(&r, dir, name);
    if (status == 0) status = finishReplace(&r, bytes, len);
    osCloseFolder(dir);
    return status;
}

bool sameFile(const char *input, const char *output) { return osSameFile(input, output); }
