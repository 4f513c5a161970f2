// Line reader of the design sheet.
#include "sheet/reader.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "base/console.h"
#include "base/os.h"

namespace {

constexpr unsigned char CarriageReturn = 13;
constexpr unsigned char CtrlZ = 26;

// Keeps the input's first bytes, as they come.
void keepHead(SheetStream *in, const unsigned char *bytes, size_t len) {
    size_t room = sizeof in->head - in->headLen;
    size_t take = len < room ? len : room;
    memcpy(in->head + in->headLen, bytes, take);
    in->headLen += take;
}

// Puts the notes on the input back to their start.
void startNotes(SheetStream *in) {
    in->lastLine = in->ctrlZLine = in->nulLine = 0;
    in->afterCtrlZ = in->nulAfterCtrlZ = false;
    in->headLen = 0;
}

// Notes the `len` bytes that follow a Ctrl-Z: that there are any, and
// whether a NUL byte is among them.
void noteAfterCtrlZ(SheetStream *in, const unsigned char *rest, size_t len) {
    in->afterCtrlZ = len > 0;
    in->nulAfterCtrlZ = len > 0 && memchr(rest, 0, len) != nullptr;
}

// After a Ctrl-Z at data[at]: notes the bytes that follow it, those already
// buffered or, from a file, one read of them; what the read finds is not input.
void peekAfterCtrlZ(SheetStream *in, size_t at) {
    in->ctrlZLine = in->line;
    if (at + 1 < in->len || in->fd < 0) {
        noteAfterCtrlZ(in, in->data + at + 1, in->len - at - 1);
        return;
    }
    long got = osRead(in->fd, in->buf, sizeof in->buf);
    if (got > 0) noteAfterCtrlZ(in, in->buf, static_cast<size_t>(got));
}

// Refills the buffer; returns false at the end of the input or on an error.
bool refill(SheetStream *in) {
    if (in->ended || in->fd < 0) return false;
    in->data = in->buf;
    long got = osRead(in->fd, in->buf, sizeof in->buf);
    if (got > 0) {
        in->pos = 0;
        in->len = static_cast<size_t>(got);
        keepHead(in, in->buf, in->len);
        return true;
    }
    if (got < 0) in->error = errno;
    in->ended = true;
    return false;
}


// A block of carriage returns to compare a sheet's bytes with.
struct ReturnBlock {
    unsigned char bytes[1024];
};
constexpr ReturnBlock returnBlock() {
    ReturnBlock block{};
    for (unsigned char &c : block.bytes) c = CarriageReturn;
    return block;
}
constexpr ReturnBlock Returns = returnBlock();

// Length of the run of carriage returns that `seg` starts with. A sheet may
// hold millions of them in a row, so they are passed over a block at a time
// (memcmp compares as fast as memchr searches), then a machine word at a time.
size_t carriageReturns(const unsigned char *seg, size_t len) {
    constexpr uint64_t Word = 0x0d0d0d0d0d0d0d0dull;
    static_assert(CarriageReturn == 0x0d, "the word holds eight carriage returns");
    size_t i = 0;
    if (len == 0 || seg[0] != CarriageReturn) return 0;
    if (len == 1 || seg[1] != CarriageReturn) return 1;  // the end of a DOS line
    while (len - i >= sizeof Returns.bytes && memcmp(seg + i, Returns.bytes, sizeof Returns.bytes) == 0)
        i += sizeof Returns.bytes;
    for (uint64_t w; len - i >= sizeof w && (memcpy(&w, seg + i, sizeof w), w == Word);) i += sizeof w;
    while (i < len && seg[i] == CarriageReturn) ++i;
    return i;
}

// Appends the bytes of `seg` to the text, carriage returns dropped, while
// there is room; sets `tooLong` when a byte found no room. Once the text is
// full, only the first byte that is not a carriage return matters.
int appendText(char *text, int n, int room, const unsigned char *seg, size_t len, bool *tooLong) {
    for (;;) {
        size_t skip = carriageReturns(seg, len);
        seg += skip;
        len -= skip;
        if (len == 0) break;
        if (n == room) {
            *tooLong = true;
            break;
        }
        const void *cr = memchr(seg, CarriageReturn, len);
        size_t run = cr != nullptr ? static_cast<size_t>(static_cast<const unsigned char *>(cr) - seg) : len;
        size_t take = run < static_cast<size_t>(room - n) ? run : static_cast<size_t>(room - n);
        memcpy(text + n, seg, take);
        n += static_cast<int>(take);
        if (take < run) {
            *tooLong = true;
            break;
        }
        seg += run;
        len -= run;
    }
    return n;
}

// Starts the sheet `path` from the descriptor `fd`.
void startSheet(SheetStream *in, const char *path, int fd) {
    in->fd = fd;
    in->name = path;
    in->line = 1;
    in->error = 0;
    in->ended = false;
    in->data = in->buf;
    in->pos = in->len = 0;
    startNotes(in);
}

}  // namespace

int openSheet(SheetStream *in, const char *path) {
    long long size = 0;
    int fd = osOpenRead(path, &size);
    if (fd < 0) return 1;
    startSheet(in, path, fd);
    return 0;
}

int openSheetEntry(SheetStream *in, const char *path, const char **kind) {
    long long size = 0;
    int fd = osOpenEntry(path, &size, kind);
    if (fd < 0) return 1;
    startSheet(in, path, fd);
    return 0;
}

void openSheetBytes(SheetStream *in, const char *name, const unsigned char *bytes, size_t len) {
    in->fd = -1;
    in->name = name;
    in->line = 1;
    in->error = 0;
    in->ended = false;
    in->data = bytes;
    in->pos = 0;
    in->len = len;
    startNotes(in);
    keepHead(in, bytes, len);
}

void closeSheet(SheetStream *in) {
    if (in->fd >= 0) osClose(in->fd);
    in->fd = -1;
}


int readString(char *String, int size, SheetStream *ReadFile) {
    SheetStream *in = ReadFile;
    int n = 0;
    bool tooLong = false, nul = false, input = false;
    // The line is taken in runs of buffered bytes, each up to the line feed or
    // the end of the buffer, so a long line costs no more than its bytes.
    while (in->pos < in->len || refill(in)) {
        const unsigned char *seg = in->data + in->pos;
        size_t avail = in->len - in->pos;
        const void *lf = memchr(seg, '\n', avail);
        size_t len = lf != nullptr ? static_cast<size_t>(static_cast<const unsigned char *>(lf) - seg) : avail;
        in->pos += lf != nullptr ? len + 1 : len;
        // Nothing after Ctrl-Z is input, not even what is already buffered.
        const void *z = memchr(seg, CtrlZ, len);
        if (z != nullptr) {
            len = static_cast<size_t>(static_cast<const unsigned char *>(z) - seg);
            in->ended = true;
            in->pos = in->len;
        }
        input = input || len > 0 || (lf != nullptr && z == nullptr);
        if (!tooLong && !nul) {
            const void *zero = memchr(seg, 0, len);
            size_t keep = zero != nullptr ? static_cast<size_t>(static_cast<const unsigned char *>(zero) - seg) : len;
            n = appendText(String, n, size - 1, seg, keep, &tooLong);
            nul = zero != nullptr && !tooLong;
            if (zero != nullptr && in->nulLine == 0) in->nulLine = in->line;
        }
        if (z != nullptr) peekAfterCtrlZ(in, static_cast<size_t>(static_cast<const unsigned char *>(z) - in->data));
        if (lf != nullptr || in->ended) break;
    }
    if (input) in->lastLine = in->line;
    String[n] = 0;
    if (tooLong || nul)
        reportOf(FileName{in->name}, ": line ", in->line, nul ? " holds a NUL byte" : " is too long",
                 "; kept the first ", n, " characters");
    ++in->line;
    return n + 1;
}
