// Line reader of the design sheet.
#include "sheet/reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned char CarriageReturn = 13;
constexpr unsigned char CtrlZ = 26;

// Refills the buffer; returns false at the end of the input or on an error.
bool refill(SheetStream *in) {
    if (in->ended) return false;
    for (;;) {
        ssize_t got = read(in->fd, in->buf, sizeof in->buf);
        if (got > 0) {
            in->pos = 0;
            in->len = static_cast<size_t>(got);
            return true;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) in->error = errno;
        in->ended = true;
        return false;
    }
}

}  // namespace

int openSheet(SheetStream *in, const char *path) {
    in->fd = open(path, O_RDONLY | O_CLOEXEC);
    if (in->fd < 0) return 1;
    struct stat st;
    if (fstat(in->fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(in->fd);
        in->fd = -1;
        errno = EISDIR;
        return 1;
    }
    in->name = path;
    in->line = 1;
    in->error = 0;
    in->ended = false;
    in->pos = in->len = 0;
    return 0;
}

void closeSheet(SheetStream *in) {
    if (in->fd >= 0) close(in->fd);
    in->fd = -1;
}

int readString(char *String, int size, SheetStream *ReadFile) {
    SheetStream *in = ReadFile;
    int n = 0;
    const char *cut = nullptr;  // why the rest of the line is skipped, if it is
    for (;;) {
        if (in->pos == in->len && !refill(in)) break;
        unsigned char c = in->buf[in->pos++];
        if (c == CarriageReturn) continue;
        if (c == CtrlZ) {
            // Nothing after Ctrl-Z is input, not even what is already buffered.
            in->ended = true;
            in->pos = in->len;
            break;
        }
        if (c == '\n') break;
        if (cut != nullptr) continue;
        if (c == 0)
            cut = "holds a NUL byte";
        else if (n < size - 1)
            String[n++] = static_cast<char>(c);
        else
            cut = "is too long";
    }
    String[n] = 0;
    if (cut != nullptr)
        fprintf(stderr, "mep2mec: %s: line %ld %s; kept the first %d characters\n", in->name, in->line, cut,
                n);
    ++in->line;
    return n + 1;
}
