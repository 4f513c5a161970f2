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
#include "base/os.h"
#include "base/replace_parts.h"

namespace {

// The temporary files a signal must remove: the process's own, as the
// handler is. An entry goes on the list just before its file is made, and
// off it again when the file could not be made, with the signals free (see
// madeUnderSignal); once its file is made, it leaves only with the signals
// blocked.
PendingFiles Pending = {};

constexpr int CleanedSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// Whether the temporary file of `r`, whose making a signal interrupted, was
// made: its name stands as a regular file of this user. The name was drawn
// at random an instant before, so no file another process made holds it by
// chance, and one that another user planted under it is left alone. Nothing
// else of it is asked: a new file is made with its final mode, so where the
// umask or the folder lets others write it, another user may already have
// written to it or given it a second name, and it is still this run's file.
bool madeUnderSignal(const Replacement *r) {
    struct stat st;
    return fstatat(r->dir, r->temporary, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           st.st_uid == geteuid();
}

void onSignal(int sig) {
    for (int i = 0; i < Pending.count; ++i) {
        const Replacement *r = Pending.entry[i];
        if (r->created != 0 || madeUnderSignal(r)) unlinkat(r->dir, r->temporary, 0);
    }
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

// Eight bytes from the system's random source, for a temporary name that
// cannot be guessed and planted in advance. One call to the source gives the
// bytes of 32 names, kept by the process (as the pending list is) and each
// given out once.
void randomNoise(unsigned char noise[8]) {
    static unsigned char store[256];  // the most getentropy gives at once
    static size_t left = 0;
    if (left < 8 && getentropy(store, sizeof store) == 0) left = sizeof store;
    if (left >= 8) {
        left -= 8;
        memcpy(noise, store + left, 8);
        return;
    }
    // Not expected on a working system; still unique enough with O_EXCL.
    // The names are unique within the process, so the counter is its own.
    static unsigned counter;
    unsigned long mix = static_cast<unsigned long>(getpid()) * 2654435761u ^ ++counter * 40503u;
    for (int i = 0; i < 8; ++i) noise[i] = static_cast<unsigned char>(mix >>= 3);
}

// Creates the temporary file with the permission bits `mode`, which the
// umask or the folder's default access list narrow as for any create; gives
// its descriptor or -1 with errno set, the file held on the pending list. A
// long target is cut in the temporary name to fit the folder's limit of a
// name. No signal is held off: each name is on the list while its file is
// made, so that a signal at any moment finds the file (see onSignal), and
// leaves it again when the file could not be made.
int createTemporary(Replacement *r, mode_t mode) {
    size_t len = strlen(r->target), keep = keptOfTarget(r, NAME_MAX);
    bool refitted = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char noise[8];
        randomNoise(noise);
        nameTemporary(r, keep, noise);
        holdPending(Pending, r);
        int fd = openat(r->dir, r->temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            r->created = 1;
            return fd;
        }
        int err = errno;
        releasePending(Pending, r);
        errno = err;
        if (errno == EEXIST) continue;
        if (errno != ENAMETOOLONG || refitted) return -1;
        // A file system whose names are shorter than the system's: the
        // target must fit it, and its temporary name is cut to fit.
        long limit = r->dir == AT_FDCWD ? pathconf(".", _PC_NAME_MAX) : fpathconf(r->dir, _PC_NAME_MAX);
        if (limit <= static_cast<long>(TemporaryAround) || static_cast<size_t>(limit) < len ||
            keptOfTarget(r, static_cast<size_t>(limit)) >= keep) {
            errno = ENAMETOOLONG;
            return -1;
        }
        keep = keptOfTarget(r, static_cast<size_t>(limit));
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

// Gives the new file `fd`, made private to its owner, the protection of the
// file it replaces before any byte is written: owner and group, then
// extended attributes and access list, then the permission bits, which widen
// it last. `from` is the file replaced, open. Gives 0, or 1 after one line
// on standard error.
int protectTemporary(Replacement *r, int fd, int from, const struct stat &old) {
    int err = 0;
    if ((processUmask() & 0600) != 0 && fchmod(fd, 0600) != 0) err = errno;  // the owner may set attributes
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

// Makes a written temporary file durable, for writeTemporary.
bool syncFile(int fd, int *err) {
    if (fsync(fd) == 0) return true;
    *err = errno;
    return false;
}

// Renames the temporary file over the target, taking it off the pending
// list; the signals are blocked by the caller.
bool renameHeld(Replacement *r, int *err) {
    bool renamed = renameat(r->dir, r->temporary, r->dir, r->target) == 0;
    *err = errno;
    if (renamed) releasePending(Pending, r);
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

int beginReplace(Replacement *r, int dir, const char *target, const EntryLook *look) {
    startReplacement(r, dir, target);
    struct stat old, folder;
    bool exists;
    if (look != nullptr) {
        exists = look->exists;
        old.st_mode = static_cast<mode_t>(look->mode);
        old.st_uid = static_cast<uid_t>(look->owner);
    } else {
        exists = fstatat(dir, target, &old, AT_SYMLINK_NOFOLLOW) == 0;
    }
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

    // A file that replaces another is made private to its owner until it has
    // the other's protection. A new file is made as a plain create makes it
    // (0666 less the umask, or the folder's default access list): that is
    // its protection from the start, before it holds any byte.
    int fd = Pending.count < MaxPending ? createTemporary(r, from >= 0 ? 0600 : 0666) : (errno = EMFILE, -1);
    int err = errno;
    if (fd < 0) {
        if (from >= 0) close(from);
        report("cannot create '%s': %s", target, strerror(err));
        return 1;
    }
    int status = from >= 0 ? protectTemporary(r, fd, from, old) : 0;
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
    if (writeTemporary(r, bytes, len, syncFile, &failed, &err) && !renameTemporary(r, &err)) failed = "replace";
    if (failed != nullptr) return failReplacement(r, failed, err);
    if (syncFolder(r->dir) != 0) {
        report("cannot sync the folder of '%s': %s", r->target, strerror(errno));
        return 1;
    }
    return 0;
}

int writeStaged(Replacement *r, const unsigned char *bytes, size_t len) {
    const char *failed = nullptr;
    int err = 0;
    // The group is made durable at once, by one sync of the file system.
    return writeTemporary(r, bytes, len, nullptr, &failed, &err) ? 0 : failReplacement(r, failed, err);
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
    closeTemporary(r);
    sigset_t mask;
    blockSignals(&mask);
    int err = errno;
    bool left = releasePending(Pending, r) && unlinkat(r->dir, r->temporary, 0) != 0 && errno != ENOENT;
    errno = err;
    restoreSignals(&mask);
    return left;
}

