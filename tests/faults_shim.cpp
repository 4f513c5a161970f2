// A shim over the calls that reading a sheet and writing a mech file make,
// linked in with --wrap: a test arms one call to fail once with a chosen
// errno, while every other call goes through unchanged.
#include "faults_shim.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
int __real_openat(int dir, const char *path, int flags, ...);
int __real_fchmod(int fd, mode_t mode);
ssize_t __real_write(int fd, const void *buf, size_t n);
int __real_close(int fd);
int __real_renameat(int fromDir, const char *from, int toDir, const char *to);
ssize_t __real_read(int fd, void *buf, size_t n);
int __real_fsync(int fd);
int __real_syncfs(int fd);
int __real_fstatat(int dir, const char *path, struct stat *st, int flags);
dirent *__real_readdir(DIR *dir);
}

namespace {

// The fault named by MEP2MEC_FAULT=CALL:ERRNUM, for a whole program run
// under the shim; none when it is not set.
Fault faultFromEnvironment() {
    static std::string call;
    const char *named = getenv("MEP2MEC_FAULT");
    const char *colon = named != nullptr ? strrchr(named, ':') : nullptr;
    if (colon == nullptr) return {nullptr, 0};
    call.assign(named, static_cast<size_t>(colon - named));
    return {call.c_str(), atoi(colon + 1)};
}

}  // namespace

Fault ArmedFault = faultFromEnvironment();
std::vector<std::string> CallLog;

namespace {

// True once, when `call` is the armed one.
bool trip(const char *call) {
    if (ArmedFault.call == nullptr || strcmp(ArmedFault.call, call) != 0) return false;
    ArmedFault.call = nullptr;
    errno = ArmedFault.errnum;
    return true;
}

// With "no letter case" armed (it stays armed), the mech files' names are
// taken as a disk whose names know no letter case takes them: "AB-1.mec"
// and "ab-1.mec" are the one file kept as "ab-1.mec".
std::string caseless(const char *path) {
    std::string p = path;
    bool mec = p.size() > 4 && p.compare(p.size() - 4, 4, ".mec") == 0;
    if (ArmedFault.call == nullptr || strcmp(ArmedFault.call, "no letter case") != 0 || !mec) return p;
    for (char &c : p)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return p;
}

}  // namespace

extern "C" {

int __wrap_openat(int dir, const char *path, int flags, ...) {
    mode_t mode = 0;
    if (flags & O_CREAT) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    // "fifo for PATH" or "device for PATH": just before PATH is opened for
    // reading, a FIFO or a link to a device takes its place, as someone who
    // may write its folder could make happen between a look and the open.
    if (!(flags & O_CREAT) && ArmedFault.call != nullptr) {
        std::string call = ArmedFault.call;
        bool fifo = call == std::string("fifo for ") + path, device = call == std::string("device for ") + path;
        if (fifo || device) {
            ArmedFault.call = nullptr;
            unlink(path);
            if (fifo ? mkfifo(path, 0644) != 0 : symlink("/dev/null", path) != 0) abort();
        }
    }
    if (flags & O_CREAT) CallLog.push_back(std::string("create ") + path);
    if ((flags & O_CREAT) && trip("create")) return -1;
    const int sig = ArmedFault.errnum;
    if ((flags & O_CREAT) && trip("signal before create")) raise(sig);
    int fd = __real_openat(dir, caseless(path).c_str(), flags, mode);
    if ((flags & O_CREAT) && trip("signal at create")) raise(sig);
    return fd;
}

int __wrap_fchmod(int fd, mode_t mode) { return trip("fchmod") ? -1 : __real_fchmod(fd, mode); }

ssize_t __wrap_write(int fd, const void *buf, size_t n) {
    if (fd <= 2) return __real_write(fd, buf, n);
    if (trip("short write")) {
        // Half the bytes go, and the next write fails as the disk fills.
        ArmedFault.call = "write";
        return __real_write(fd, buf, n / 2);
    }
    return trip("write") ? -1 : __real_write(fd, buf, n);
}

int __wrap_close(int fd) {
    int flags = ArmedFault.call != nullptr ? fcntl(fd, F_GETFL) : -1;
    bool writing = flags != -1 && (flags & O_ACCMODE) != O_RDONLY;
    int status = __real_close(fd);
    // The descriptor is closed all the same, as a failed close leaves it.
    return writing && trip("close") ? -1 : status;
}

int __wrap_renameat(int fromDir, const char *from, int toDir, const char *to) {
    CallLog.push_back("rename");
    return trip("rename") ? -1 : __real_renameat(fromDir, from, toDir, caseless(to).c_str());
}

int __wrap_fsync(int fd) {
    struct stat st {};
    fstat(fd, &st);
    bool folder = S_ISDIR(st.st_mode);
    CallLog.push_back(folder ? "fsync folder" : "fsync file");
    return trip("fsync") || (folder && trip("fsync folder")) ? -1 : __real_fsync(fd);
}

int __wrap_syncfs(int fd) {
    CallLog.push_back("syncfs");
    return trip("syncfs") ? -1 : __real_syncfs(fd);
}

int __wrap_fstatat(int dir, const char *path, struct stat *st, int flags) {
    return __real_fstatat(dir, caseless(path).c_str(), st, flags);
}

ssize_t __wrap_read(int fd, void *buf, size_t n) { return fd > 2 && trip("read") ? -1 : __real_read(fd, buf, n); }

dirent *__wrap_readdir(DIR *dir) {
    dirent *e = __real_readdir(dir);
    if (e != nullptr && ArmedFault.call != nullptr && strcmp(ArmedFault.call, "no listing types") == 0)
        e->d_type = DT_UNKNOWN;
    return e;
}
}
