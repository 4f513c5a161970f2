// Safe replacement of a file, and the signal handlers that keep a run from
// leaving its temporary file behind.
#include "base/replace.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/attributes.h"
#include "base/console.h"
#include "base/formatter.h"

namespace {

// The temporary files a signal must remove. Entries are added and removed
// with the signals blocked, so the handler sees only complete ones.
const Replacement *Pending[MaxPending];
volatile sig_atomic_t PendingCount = 0;

constexpr int CleanedSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

void onSignal(int sig) {
    for (int i = 0; i < PendingCount; ++i) unlinkat(Pending[i]->dir, Pending[i]->temporary, 0);
    // End as the signal would have ended the program, so its caller sees it.
    signal(sig, SIG_DFL);
    raise(sig);
}

void blockSignals(sigset_t *old) {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : CleanedSignals) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, old);
}

void restoreSignals(const sigset_t *old) { sigprocmask(SIG_SETMASK, old, nullptr); }

// Eight letters and digits from the system's random source: the name cannot
// be guessed and planted in advance.
void randomSuffix(char out[9]) {
    static const char Alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char noise[8];
    if (getentropy(noise, sizeof noise) != 0) {
        // Not expected on a working system; still unique enough with O_EXCL.
        // The names are unique within the process, so the counter is its own.
        static unsigned counter;
        unsigned long mix = static_cast<unsigned long>(getpid()) * 2654435761u ^ ++counter * 40503u;
        for (unsigned char &b : noise) b = static_cast<unsigned char>(mix >>= 3);
    }
    for (int i = 0; i < 8; ++i) out[i] = Alphabet[noise[i] % (sizeof Alphabet - 1)];
    out[8] = 0;
}

// Creates the temporary file, readable and writable by its owner alone, so
// no one else can open it at any moment; gives its descriptor or -1 with
// errno set. A long target is cut in the temporary name to fit the folder's
// limit of a name.
int createTemporary(Replacement *r) {
    // "." + "." + eight random characters + ".tmp" around the target's name.
    constexpr size_t Around = 14;
    size_t len = strlen(r->target), keep = len < NAME_MAX - Around ? len : NAME_MAX - Around;
    bool refitted = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[9];
        randomSuffix(suffix);
        // ".<target cut to keep>.<suffix>.tmp", which fits: keep + Around <= NAME_MAX.
        char *at = r->temporary;
        *at++ = '.';
        at = putBytes(at, r->target, keep);
        *at++ = '.';
        at = putBytes(at, suffix, 8);
        at = putBytes(at, ".tmp", 4);
        *at = 0;
        int fd = openat(r->dir, r->temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno == EEXIST) {
            if (fd >= 0) return fd;
            continue;
        }
        if (errno != ENAMETOOLONG || refitted) return -1;
        // A file system whose names are shorter than the system's: the
        // target must fit it, and its temporary name is cut to fit.
        long limit = r->dir == AT_FDCWD ? pathconf(".", _PC_NAME_MAX) : fpathconf(r->dir, _PC_NAME_MAX);
        if (limit <= static_cast<long>(Around) || static_cast<size_t>(limit) < len ||
            static_cast<size_t>(limit) - Around >= keep) {
            errno = ENAMETOOLONG;
            return -1;
        }
        keep = static_cast<size_t>(limit) - Around;
        refitted = true;
        --attempt;
    }
    return -1;
}

// The process's umask, which only setting it can read; no program of the
// project changes it, so it is asked once, at the first replace.
mode_t processUmask() {
    static const mode_t mask = [] {
        mode_t was = umask(0);
        umask(was);
        return was;
    }();
    return mask;
}

// The process's effective user, which stays what it was at the start.
uid_t effectiveUser() {
    static const uid_t user = geteuid();
    return user;
}

// The owner and group of the file replaced, on the new file `fd`: root keeps
// both; another user keeps the group where the user belongs to it (changing
// a file's group to one's own group needs no privilege); otherwise the new
// file stays in the user's group. Gives 0 with `*groupKept`, or an errno.
int keepOwner(int fd, const struct stat &old, bool *groupKept) {
    *groupKept = true;
    if (effectiveUser() == 0) return fchown(fd, old.st_uid, old.st_gid) == 0 ? 0 : errno;
    if (fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0) return 0;
    // EINVAL: a group this user namespace cannot name.
    if (errno != EPERM && errno != EINVAL) return errno;
    *groupKept = false;
    return 0;
}

// The permission bits of the file replaced, for the new file: where the new
// file has another group, that group is given no more than the others have.
mode_t keptMode(const struct stat &old, bool groupKept, bool hasAccessList) {
    mode_t mode = old.st_mode & 07777;
    // With an access list the group bits are its mask, and its entry for the
    // owning group was narrowed instead.
    if (groupKept || hasAccessList) return mode;
    return (mode & ~static_cast<mode_t>(02070)) | (mode & (mode >> 3) & 07) << 3;
}

// Gives the new file `fd` its protection before any byte is written: owner
// and group, then extended attributes and access list, then the permission
// bits, which widen it last. `from` is the file replaced, open, or -1 for a
// new file. Gives 0, or 1 after one line on standard error.
int protectTemporary(Replacement *r, int fd, int from, const struct stat &old) {
    mode_t mask = processUmask();
    int err = 0;
    if ((mask & 0600) != 0 && fchmod(fd, 0600) != 0) err = errno;  // the owner may set attributes
    if (from < 0) {
        if (err == 0 && fchmod(fd, newFileMode(r->dir, fd, mask)) != 0) err = errno;
        if (err != 0) report("cannot create '%s': %s", r->target, strerror(err));
        return err != 0 ? 1 : 0;
    }
    bool groupKept = true, hasAccessList = false;
    if (err == 0) err = keepOwner(fd, old, &groupKept);
    AttributeFailure failure{};
    if (err == 0 && copyAttributes(from, fd, groupKept, &hasAccessList, &failure) != 0) {
        report("cannot copy the attribute '%s' of '%s': %s", failure.name, r->target, strerror(failure.err));
        return 1;
    }
    if (err == 0 && fchmod(fd, keptMode(old, groupKept, hasAccessList)) != 0) err = errno;
    if (err != 0) report("cannot create '%s': %s", r->target, strerror(err));
    return err != 0 ? 1 : 0;
}

// Opens the file to be replaced for its attributes, never following a link
// and never waiting on a node that is not a file; a file the user may write
// but not read is opened as a path only. Gives the descriptor, with its
// status in `st`, or -1 with errno set.
int openReplaced(int dir, const char *target, struct stat *st) {
    int fd = openat(dir, target, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) fd = openat(dir, target, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 && fstat(fd, st) != 0) {
        int err = errno;
        close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

// Both with the signals blocked.
void holdPending(const Replacement *r) { Pending[PendingCount++] = r; }

bool releasePending(const Replacement *r) {
    for (int i = 0; i < PendingCount; ++i) {
        if (Pending[i] != r) continue;
        Pending[i] = Pending[PendingCount - 1];
        PendingCount = PendingCount - 1;
        return true;
    }
    return false;
}

// Writes all `len` bytes to `fd`, as many calls as the system takes; gives
// 0, or -1 with errno set.
int writeAll(int fd, const unsigned char *bytes, size_t len) {
    while (len > 0) {
        ssize_t n = write(fd, bytes, len);
        if (n < 0 && errno == EINTR) continue;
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

// Writes and closes the temporary file, synced when `sync`; on failure says
// which step failed and why.
bool writeTemporary(Replacement *r, const unsigned char *bytes, size_t len, bool sync, const char **failed,
                    int *err) {
    *failed = nullptr;
    if (writeAll(r->fd, bytes, len) != 0 || (sync && fsync(r->fd) != 0)) {
        *failed = "write";
        *err = errno;
    }
    // A file system may report a write's failure only at the close.
    if (close(r->fd) != 0 && *failed == nullptr) {
        *failed = "write";
        *err = errno;
    }
    r->fd = -1;
    return *failed == nullptr;
}

// Renames the temporary file over the target, taking it off the pending
// list; the signals are blocked by the caller.
bool renameHeld(Replacement *r, int *err) {
    bool renamed = renameat(r->dir, r->temporary, r->dir, r->target) == 0;
    *err = errno;
    if (renamed) releasePending(r);
    return renamed;
}

// The same, the signals blocked around it.
bool renameTemporary(Replacement *r, int *err) {
    sigset_t mask;
    blockSignals(&mask);
    bool renamed = renameHeld(r, err);
    restoreSignals(&mask);
    return renamed;
}

// Syncs the folder `dir`, so the rename itself survives a crash. A file
// system that cannot sync folders says EINVAL; there the rename is as durable
// as that file system makes it.
int syncFolder(int dir) {
    int fd = dir == AT_FDCWD ? open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : dir;
    if (fd < 0) return -1;
    int status = fsync(fd) == 0 || errno == EINVAL ? 0 : -1;
    int err = errno;
    if (fd != dir) close(fd);
    errno = err;
    return status;
}

// Syncs the whole file system that holds `fd`: all the files written to it.
int syncFileSystem(int fd) {
#ifdef __linux__
    return syncfs(fd);
#else
    (void)fd;
    sync();
    return 0;
#endif
}

}  // namespace

void removeTemporaryOnSignals() {
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : CleanedSignals) sigaddset(&action.sa_mask, sig);
    for (int sig : CleanedSignals) {
        struct sigaction old;
        // A signal the caller chose to ignore stays ignored.
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(sig, &action, nullptr);
    }
}

const char *nodeKind(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "an unknown kind of node";
}

int beginReplace(Replacement *r, int dir, const char *target) {
    r->dir = dir;
    r->fd = -1;
    copyText(r->target, sizeof r->target, target);
    r->temporary[0] = 0;

    struct stat old, folder;
    bool exists = fstatat(dir, target, &old, AT_SYMLINK_NOFOLLOW) == 0;
    // A FIFO, a device or a socket would be destroyed by the rename: left
    // alone. A folder fails at the rename itself.
    if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode) && !S_ISDIR(old.st_mode)) {
        report("cannot replace '%s': not a regular file (%s)", target, nodeKind(old.st_mode));
        return 1;
    }
    bool replacing = exists && S_ISREG(old.st_mode);
    if (replacing && faccessat(dir, target, W_OK, AT_EACCESS) != 0) {
        report("cannot write '%s': %s", target, strerror(errno));
        return 1;
    }
    // In a sticky folder only the owner of a file (or of the folder) may
    // rename over it: say so now rather than after the file is written.
    uid_t me = effectiveUser();
    if (replacing && me != 0 && old.st_uid != me && fstatat(dir, ".", &folder, 0) == 0 &&
        (folder.st_mode & S_ISVTX) != 0 && folder.st_uid != me) {
        report("cannot replace '%s': %s", target, strerror(EPERM));
        return 1;
    }
    int from = replacing ? openReplaced(dir, target, &old) : -1;
    if (replacing && (from < 0 || !S_ISREG(old.st_mode))) {
        // Changed since it was looked at.
        if (from >= 0) close(from);
        report("cannot replace '%s': %s", target, from < 0 ? strerror(errno) : "not a regular file");
        return 1;
    }

    sigset_t mask;
    blockSignals(&mask);
    int fd = PendingCount < MaxPending ? createTemporary(r) : (errno = EMFILE, -1);
    if (fd >= 0) holdPending(r);
    int err = errno;
    restoreSignals(&mask);
    if (fd < 0) {
        if (from >= 0) close(from);
        report("cannot create '%s': %s", target, strerror(err));
        return 1;
    }
    // The new file keeps the protection of the one it replaces.
    int status = protectTemporary(r, fd, from, old);
    if (from >= 0) close(from);
    if (status != 0) {
        close(fd);
        abandonReplace(r);
        return 1;
    }
    r->fd = fd;
    return 0;
}

int finishReplace(Replacement *r, const unsigned char *bytes, size_t len) {
    const char *failed = nullptr;
    int err = 0;
    // The file takes its name only once it is complete and on the disk, so a
    // failure or a crash never leaves a half-written target.
    if (writeTemporary(r, bytes, len, true, &failed, &err) && !renameTemporary(r, &err)) failed = "replace";
    if (failed != nullptr) {
        bool left = abandonReplace(r);
        reportReplaceFailure(r, failed, err != 0 ? err : EIO, left);
        return 1;
    }
    if (syncFolder(r->dir) != 0) {
        report("cannot sync the folder of '%s': %s", r->target, strerror(errno));
        return 1;
    }
    return 0;
}

int writeStaged(Replacement *r, const unsigned char *bytes, size_t len) {
    const char *failed = nullptr;
    int err = 0;
    if (writeTemporary(r, bytes, len, false, &failed, &err)) return 0;
    bool left = abandonReplace(r);
    reportReplaceFailure(r, failed, err != 0 ? err : EIO, left);
    return 1;
}

int finishGroup(Replacement *const *group, size_t n, int dir, bool *done, void (*renamed)(void *), void *context) {
    for (size_t i = 0; i < n; ++i) done[i] = false;
    if (n == 0) {
        if (renamed != nullptr) renamed(context);
        return 0;
    }
    // One sync for the whole group's files before any of them takes a name.
    int fd = dir == AT_FDCWD ? open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : dir;
    int synced = fd >= 0 ? syncFileSystem(fd) : -1;
    int err = errno;
    if (fd >= 0 && fd != dir) close(fd);
    if (synced != 0) {
        for (size_t i = 0; i < n; ++i) {
            bool left = abandonReplace(group[i]);
            reportReplaceFailure(group[i], "write", err, left);
        }
        if (renamed != nullptr) renamed(context);
        return 1;
    }
    sigset_t mask;
    blockSignals(&mask);
    int status = 0;
    for (size_t i = 0; i < n; ++i) {
        done[i] = renameHeld(group[i], &err);
        if (done[i]) continue;
        bool left = abandonReplace(group[i]);
        reportReplaceFailure(group[i], "replace", err, left);
        status = 1;
    }
    if (syncFolder(dir) != 0) {
        report("cannot sync the folder of '%s': %s", group[n - 1]->target, strerror(errno));
        status = 1;
    }
    if (renamed != nullptr) renamed(context);
    restoreSignals(&mask);
    return status;
}

bool abandonReplace(Replacement *r) {
    if (r->fd >= 0) close(r->fd);
    r->fd = -1;
    sigset_t mask;
    blockSignals(&mask);
    int err = errno;
    bool left = releasePending(r) && unlinkat(r->dir, r->temporary, 0) != 0 && errno != ENOENT;
    errno = err;
    restoreSignals(&mask);
    return left;
}

