// The POSIX form of the platform layer.
#include "base/os.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/names.h"
#include "base/replace.h"

static_assert(CurrentFolder == AT_FDCWD, "the current folder is the one the *at calls know");

namespace {

// Standard output is the process's own, one for every run: whether it is a
// terminal, once osStartProcess has asked (-1 before), and the buffer it is
// given, of the size the C library takes from the block size that pipes and
// files report.
int StdoutTerminal = -1;
char StdoutBuffer[4096];

// Whether descriptor `fd` is closed, for each of 0, 1 and 2: one poll asks
// of all three (a closed one comes back POLLNVAL), or, where it cannot,
// one question each.
void closedStandardDescriptors(bool closed[3]) {
    struct pollfd fds[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    int n;
    do n = poll(fds, 3, 0);
    while (n < 0 && errno == EINTR);
    for (int fd = 0; fd <= 2; ++fd)
        closed[fd] = n >= 0 ? (fds[fd].revents & POLLNVAL) != 0 : fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

}  // namespace

void osStartProcess() {
    bool closed[3];
    closedStandardDescriptors(closed);
    for (int fd = 0; fd <= 2; ++fd) {
        if (!closed[fd]) continue;
        // The lowest free descriptor is this one.
        int null = open("/dev/null", fd == 2 ? O_WRONLY : O_RDONLY);
        if (null != fd) _exit(1);  // nothing can be said without a descriptor
    }
    signal(SIGPIPE, SIG_IGN);
    // A file size limit makes the write fail, which every writer handles.
    signal(SIGXFSZ, SIG_IGN);
    // Standard output's buffer, set once as the C library would have chosen
    // it at the first write (by line on a terminal, else whole blocks),
    // without asking the system again what the descriptor is.
    StdoutTerminal = isatty(STDOUT_FILENO) == 1 ? 1 : 0;
    setvbuf(stdout, StdoutBuffer, StdoutTerminal == 1 ? _IOLBF : _IOFBF, sizeof StdoutBuffer);
}

char **osArguments(int, char **argv) { return argv; }

char **osEnvironment() { return environ; }

bool osStdoutIsTerminal() { return StdoutTerminal >= 0 ? StdoutTerminal == 1 : isatty(STDOUT_FILENO) == 1; }

// The terminal takes ANSI sequences; the 16 console colours are black, blue,
// green, cyan, red, magenta, brown and light grey, then their bright forms,
// and ANSI numbers the first eight otherwise.
void osTerminalClear() { fputs("\033[H\033[2J", stdout); }

// The programs print from one thread: the stream needs no lock of its own.
void osConsoleWrite(const char *text, size_t len) { fwrite_unlocked(text, 1, len, stdout); }

void osTerminalWrite(const char *text, size_t len) { fwrite(text, 1, len, stdout); }

void osTerminalColour(int attribute) {
    static constexpr int AnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    int fg = attribute & 15, bg = (attribute >> 4) & 7;
    printf("\033[0;%d;%d%sm", (fg < 8 ? 30 : 90) + AnsiOf[fg & 7], 40 + AnsiOf[bg], attribute & 128 ? ";5" : "");
}

void osTerminalColourEnd() { fputs("\033[0m", stdout); }

int osOpenRead(const char *path, long long *size) {
    int fd = openat(AT_FDCWD, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        int err = errno;
        close(fd);
        errno = err;
        return -1;
    }
    if (S_ISDIR(st.st_mode)) {
        close(fd);
        errno = EISDIR;
        return -1;
    }
    *size = S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : -1;
    return fd;
}

int osOpenEntry(const char *path, long long *size, const char **kind) {
    *kind = nullptr;
    // A FIFO opens at once without a writer, a device without waiting for
    // its line, and neither becomes the controlling terminal.
    int fd = openat(AT_FDCWD, path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        int err = errno;
        close(fd);
        errno = err;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        *kind = nodeKind(st.st_mode);
        return -1;
    }
    // The reads of a regular file never wait, O_NONBLOCK or not: the flag
    // stays, with no call to clear it.
    *size = static_cast<long long>(st.st_size);
    return fd;
}

long osRead(int fd, void *buf, size_t len) {
    for (;;) {
        ssize_t got = read(fd, buf, len);
        if (got >= 0 || errno != EINTR) return static_cast<long>(got);
    }
}

long osWrite(int fd, const void *buf, size_t len) {
    for (;;) {
        ssize_t put = write(fd, buf, len);
        if (put >= 0 || errno != EINTR) return static_cast<long>(put);
    }
}

int osClose(int fd) { return close(fd); }

int osOpenFolder(const char *path) { return open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

void osCloseFolder(int folder) {
    if (folder >= 0) close(folder);
}

EntryKind osEntryKind(int folder, const char *name) {
    struct stat st;
    if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::Missing;
    return S_ISREG(st.st_mode) ? EntryKind::Regular : EntryKind::Other;
}

bool osIsFolder(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int osListFolder(const char *path, const char *suffix, std::vector<FolderEntry> *entries) {
    DIR *dir = opendir(path);
    if (dir == nullptr) return -1;
    const size_t n = strlen(suffix);
    while (dirent *e = readdir(dir)) {
        size_t len = strlen(e->d_name);
        // The listing's type is the entry's own, a link not followed; a file
        // system that keeps none says DT_UNKNOWN.
        if (len >= n && strcasecmp(e->d_name + len - n, suffix) == 0) entries->push_back({e->d_name, e->d_type == DT_REG});
    }
    closedir(dir);
    return 0;
}

int osFileKind(const char *path, const char **kind) {
    struct stat st;
    if (stat(path, &st) != 0) return -1;
    *kind = S_ISREG(st.st_mode) ? nullptr : nodeKind(st.st_mode);
    return 0;
}

const char *osSplitPath(const char *path, std::string *folder) {
    const char *slash = strrchr(path, '/');
    *folder = slash == nullptr ? "." : slash == path ? "/" : std::string(path, slash);
    return slash == nullptr ? path : slash + 1;
}

bool osSameFile(const char *a, const char *b) {
    struct stat sa, sb;
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

const char *osRefusedCode(const char *code) {
    return strchr(code, '/') != nullptr ? "holds '/'; no file written outside the output directory" : nullptr;
}

const char *osForeignCode(const char *code) { return windowsCodeFault(code); }

std::string osCodeFileName(const char *code, const char *suffix) { return std::string(code) + suffix; }

std::string osNameKey(const std::string &name) { return name; }

bool osEntryIdentity(int folder, const char *name, FileIdentity *identity) {
    struct stat st;
    if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    *identity = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    return true;
}

void osLookAtEntry(int folder, const char *name, EntryLook *look) {
    struct stat st;
    *look = {};
    if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    *look = {true, {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)},
             static_cast<unsigned>(st.st_mode), static_cast<unsigned>(st.st_uid)};
}

std::string osJoinPath(const std::string &folder, const std::string &name) {
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + '/' + name;
}

FILE *osConsoleTextBegin() { return stdout; }

void osConsoleTextEnd(FILE *) {}

const char *osErrorText(int err) { return strerror(err); }
