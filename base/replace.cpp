// Safe replacement of a file, and the signal handlers that keep a run from
// leaving its temporary file behind.
#include "base/replace.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/console.h"

namespace {

// The temporary file a signal must remove. Set and cleared with the signals
// blocked, so the handler sees either no file or a complete name.
volatile sig_atomic_t Pending = 0;
int PendingDir = AT_FDCWD;
char PendingName[sizeof Replacement::temporary];

constexpr int CleanedSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int sig) {
    if (Pending) unlinkat(PendingDir, PendingName, 0);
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
        static unsigned counter;
        unsigned long mix = static_cast<unsigned long>(getpid()) * 2654435761u ^ ++counter * 40503u;
        for (unsigned char &b : noise) b = static_cast<unsigned char>(mix >>= 3);
    }
    for (int i = 0; i < 8; ++i) out[i] = Alphabet[noise[i] % (sizeof Alphabet - 1)];
    out[8] = 0;
}

// Creates the temporary file; gives its descriptor or -1 with errno set.
int createTemporary(Replacement *r) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[9];
        randomSuffix(suffix);
        snprintf(r->temporary, sizeof r->temporary, ".%s.%s.tmp", r->target, suffix);
        int fd = openat(r->dir, r->temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void holdPending(const Replacement *r) {
    PendingDir = r->dir;
    memcpy(PendingName, r->temporary, sizeof PendingName);
    Pending = 1;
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

int beginReplace(Replacement *r, int dir, const char *target) {
    r->dir = dir;
    r->out = nullptr;
    snprintf(r->target, sizeof r->target, "%s", target);
    r->temporary[0] = 0;

    struct stat old;
    bool replacing = fstatat(dir, target, &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    if (replacing && faccessat(dir, target, W_OK, AT_EACCESS) != 0) {
        report("cannot write '%s': %s", target, strerror(errno));
        return 1;
    }

    sigset_t mask;
    blockSignals(&mask);
    int fd = createTemporary(r);
    if (fd >= 0) holdPending(r);
    restoreSignals(&mask);
    if (fd < 0) {
        report("cannot create '%s': %s", target, strerror(errno));
        return 1;
    }
    // The new file keeps the protection of the one it replaces.
    bool protectedOk = !replacing || ((geteuid() != 0 || fchown(fd, old.st_uid, old.st_gid) == 0) &&
                                      fchmod(fd, old.st_mode & 07777) == 0);
    int err = errno;
    if (protectedOk) r->out = fdopen(fd, "wb");
    if (r->out == nullptr) {
        if (protectedOk) err = errno;
        close(fd);
        abandonReplace(r);
        report("cannot create '%s': %s", target, strerror(err));
        return 1;
    }
    return 0;
}

int finishReplace(Replacement *r, const unsigned char *bytes, size_t len) {
    const char *failed = nullptr;
    int err = 0;
    if (fwrite(bytes, 1, len, r->out) != len || fflush(r->out) != 0 || fsync(fileno(r->out)) != 0) {
        failed = "write";
        err = errno;
    }
    if (fclose(r->out) != 0 && failed == nullptr) {
        failed = "write";
        err = errno;
    }
    r->out = nullptr;
    // The file takes its name only once it is complete and on the disk, so a
    // failure or a crash never leaves a half-written target.
    if (failed == nullptr) {
        sigset_t mask;
        blockSignals(&mask);
        if (renameat(r->dir, r->temporary, r->dir, r->target) == 0)
            Pending = 0;
        else
            failed = "replace", err = errno;
        restoreSignals(&mask);
    }
    if (failed != nullptr) {
        abandonReplace(r);
        report("cannot %s '%s': %s", failed, r->target, strerror(err != 0 ? err : EIO));
        return 1;
    }
    if (syncFolder(r->dir) != 0) {
        report("cannot sync the folder of '%s': %s", r->target, strerror(errno));
        return 1;
    }
    return 0;
}

void abandonReplace(Replacement *r) {
    if (r->out != nullptr) fclose(r->out);
    r->out = nullptr;
    sigset_t mask;
    blockSignals(&mask);
    if (Pending) unlinkat(r->dir, r->temporary, 0);
    Pending = 0;
    restoreSignals(&mask);
}
