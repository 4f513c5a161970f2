// mec2mep [--nearest] [-o NAME.mep] FILE.mec: the design sheet of a mech
// file, which mep2mec converts back into the same file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "driver/console.h"
#include "mec2mep/sheet.h"
#include "output/mecfile.h"

namespace {

const char Usage[] = "usage: mec2mep [--nearest] [-o NAME.mep] [--] FILE.mec\n";
const char Help[] =
    "Writes the design sheet of the mech file FILE.mec on standard output, or\n"
    "into NAME.mep with -o; converted by mep2mec the sheet gives the same file\n"
    "byte for byte. A file holding what no sheet can give is refused with one\n"
    "line per such field (status 1); --nearest writes the nearest sheet anyway\n"
    "and gives status 2.\n"
    "\n"
    "  -o NAME.mep  write the sheet into NAME.mep, replacing it only once complete\n"
    "  --nearest    write the nearest sheet when the file cannot be given exactly\n"
    "  --help       show this help\n"
    "  --version    show the version\n";

// Reads the whole file into `bytes`; what lies beyond the buffer's end shows
// as bytes after the file's last section marker.
int readMechFile(const char *name, unsigned char *bytes, size_t size, size_t *len) {
    int fd = open(name, O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        report("cannot open '%s': %s", name, strerror(errno));
        if (fd >= 0) close(fd);
        return 1;
    }
    if (S_ISDIR(st.st_mode)) {
        report("cannot read '%s': %s", name, strerror(EISDIR));
        close(fd);
        return 1;
    }
    *len = 0;
    for (ssize_t got; *len < size && (got = read(fd, bytes + *len, size - *len)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            report("cannot read '%s': %s", name, strerror(errno));
            close(fd);
            return 1;
        }
        *len += static_cast<size_t>(got);
    }
    close(fd);
    return 0;
}

// Writes `text` into `path` through a temporary file beside it, synced and
// renamed over `path` only when complete, so a failure leaves an earlier file
// as it was. Returns 0, or 1 after one line on standard error.
int replaceFile(const char *path, const std::string &text) {
    std::string temporary = path;
    size_t slash = temporary.rfind('/');
    temporary.insert(slash == std::string::npos ? 0 : slash + 1, ".");
    temporary += "." + std::to_string(getpid()) + ".tmp";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        report("cannot create '%s': %s", path, strerror(errno));
        return 1;
    }
    const char *failed = nullptr;
    int err = 0;
    for (size_t done = 0; done < text.size() && failed == nullptr;) {
        ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) failed = "write", err = put < 0 ? errno : EIO;
        else done += static_cast<size_t>(put);
    }
    if (failed == nullptr && fsync(fd) != 0) failed = "write", err = errno;
    if (close(fd) != 0 && failed == nullptr) failed = "write", err = errno;
    // The sheet takes its name only once it is complete.
    if (failed == nullptr && rename(temporary.c_str(), path) != 0) failed = "replace", err = errno;
    if (failed != nullptr) {
        unlink(temporary.c_str());
        report("cannot %s '%s': %s", failed, path, strerror(err));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    ProgramName = "mec2mep";
    bool nearest = false;
    const char *output = nullptr, *input = nullptr;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (options && strcmp(arg, "--") == 0) {
            options = false;
        } else if (options && strcmp(arg, "--help") == 0) {
            fputs(Usage, stdout);
            fputs(Help, stdout);
            return fflush(stdout) == 0 ? 0 : 1;
        } else if (options && strcmp(arg, "--version") == 0) {
            puts("mec2mep 1.0");
            return fflush(stdout) == 0 ? 0 : 1;
        } else if (options && strcmp(arg, "--nearest") == 0) {
            nearest = true;
        } else if (options && strcmp(arg, "-o") == 0 && i + 1 < argc && output == nullptr) {
            output = argv[++i];
        } else if ((!options || arg[0] != '-') && input == nullptr) {
            input = arg;
        } else {
            fputs(Usage, stderr);
            return 1;
        }
    }
    if (input == nullptr) {
        fputs(Usage, stderr);
        return 1;
    }

    static unsigned char bytes[1 << 16];
    size_t len = 0;
    if (readMechFile(input, bytes, sizeof bytes, &len) != 0) return 1;
    MechFileView view;
    MechFileError error{};
    if (parseMechFile(bytes, len, &view, &error) != 0) {
        report("%s: offset %zu: %s", input, error.offset, error.why);
        return 1;
    }
    static SheetResult result;
    int status = sheetFromMechFile(view, &result) == 0 ? 0 : nearest ? 2 : 1;
    for (int i = 0; i < result.problems; ++i)
        report("%s: offset %zu: %s", input, result.problem[i].offset, result.problem[i].why);
    if (status == 1) return 1;

    if (output != nullptr) return replaceFile(output, result.sheet) != 0 ? 1 : status;
    fwrite(result.sheet.data(), 1, result.sheet.size(), stdout);
    if (fflush(stdout) != 0 || ferror(stdout)) {
        report("cannot write standard output: %s", strerror(errno));
        return 1;
    }
    return status;
}
