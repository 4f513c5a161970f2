// Line reader of the design sheet.
#include "sheet/reader.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "base/console.h"
#include "base/bytes.h"
#include "base/os.h"

using sheetline::Block;
using sheetline::CarriageReturn;
using sheetline::firstLow;

namespace {

constexpr unsigned char CtrlZ = 26;

// Keeps the input's first bytes, as they come.
void keepHead(SheetStream *in, const unsigned char *bytes, size_t len) {
    size_t room = sizeof in->head - in->headLen;
    size_t take = len < room ? len : room;
    memcpy(in->head + in->headLen, bytes, take);
    in->headLen += take;
}

// Puts the notes on the input back to their start.
// True when the bytes [p, end) hold one that is neither a blank nor a
// carriage return: text a cut line lost.
bool holdsText(const unsigned char *p, const unsigned char *end) {
    for (; p < end; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r') return true;
    return false;
}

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

// The bytes a line's text does not simply take: the line end, the carriage
// return it drops, the NUL byte that cuts it and the Ctrl-Z that ends the
// input. All four are below 32, so a block without such a byte is passed at once.
constexpr uint32_t SpecialBytes = 1u << '\n' | 1u << CarriageReturn | 1u << 0 | 1u << CtrlZ;
bool isSpecial(unsigned char c) { return c < 32 && (SpecialBytes >> c & 1) != 0; }

// The first special byte of [p, end), or `end`.
const unsigned char *nextSpecial(const unsigned char *p, const unsigned char *end) {
    for (; static_cast<size_t>(end - p) >= Block; p += Block) {
        if (firstLow(p) == Block) continue;
        for (size_t i = 0; i < Block; ++i)
            if (isSpecial(p[i])) return p + i;
    }
    while (p < end && !isSpecial(*p)) ++p;
    return p;
}

// The line feed or Ctrl-Z that ends the run [p, end), the first of them, or
// nullptr when there is neither.
const unsigned char *runEnd(const unsigned char *p, const unsigned char *end) {
    const void *lf = memchr(p, '\n', static_cast<size_t>(end - p));
    const void *z = memchr(p, CtrlZ, static_cast<size_t>((lf != nullptr ? static_cast<const unsigned char *>(lf) : end) - p));
    return static_cast<const unsigned char *>(z != nullptr ? z : lf);
}

// Takes the run [seg, end) of a line into its text (`n` characters so far,
// at most `room`): the bytes up to the line feed or Ctrl-Z that ends the run
// (which it gives, or nullptr when the run reaches `end`), carriage returns
// dropped, the text cut by a NUL byte (`nul`) or by the room (`tooLong`, once
// a byte other than a carriage return finds none). The first NUL byte of the
// run is noted even where the room cut the text before it.
const unsigned char *takeText(SheetStream *in, const unsigned char *seg, const unsigned char *end, char *text,
                              int *n, int room, bool *tooLong, bool *nul) {
    char *out = text + *n;
    char *const limit = text + room;
    const unsigned char *p = seg;
    bool full = false, zero = false;
    for (;;) {
        if (static_cast<size_t>(end - p) >= Block) {
            // A block at a time while the run holds one: its bytes up to the
            // first below 32, as many as the text has room for.
            const size_t k = firstLow(p), left = static_cast<size_t>(limit - out);
            if (k > left) {
                moveBytes(out, p, left);
                out += left, p += left;
                full = true;
                break;
            }
            if (k == Block) {
                memcpy(out, p, Block);
                out += Block, p += Block;
                continue;
            }
            moveBytes(out, p, k);
            out += k, p += k;
            if (!isSpecial(*p)) {
                // A control byte that is text.
                if (out == limit) {
                    full = true;
                    break;
                }
                *out++ = static_cast<char>(*p++);
                continue;
            }
        } else {
            // One byte at a time near the end of either.
            if (p == end) break;
            if (!isSpecial(*p)) {
                if (out == limit) {
                    full = true;
                    break;
                }
                *out++ = static_cast<char>(*p++);
                continue;
            }
        }
        if (*p == '\n' || *p == CtrlZ) {
            *n = static_cast<int>(out - text);
            return p;
        }
        if (*p == 0) {
            zero = *nul = true;
            if (in->nulLine == 0) in->nulLine = in->line;
            ++p;
            break;
        }
        if (end - p > 1 && p[1] == '\n')
            ++p;  // the carriage return of a DOS line end
        else
            p += carriageReturns(p, static_cast<size_t>(end - p));
    }
    *n = static_cast<int>(out - text);
    *tooLong = full;
    if (full) in->cutAt = p;
    // The rest of the run is no text: only its end, and a first NUL byte, matter.
    while (!zero) {
        const unsigned char *q = nextSpecial(p, end);
        if (q == end) return nullptr;
        if (*q == '\n' || *q == CtrlZ) return q;
        if (*q == 0) {
            zero = true;
            if (in->nulLine == 0) in->nulLine = in->line;
        }
        p = *q == CarriageReturn ? q + carriageReturns(q, static_cast<size_t>(end - q)) : q + 1;
    }
    return runEnd(p, end);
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


int readAnyLine(char *String, int room, SheetStream *in) {
    int n = 0;
    bool tooLong = false, nul = false, input = false;
    in->cutHeldText = false;
    in->cutAt = nullptr;
    // The line is taken in runs of buffered bytes, each up to the line feed,
    // a Ctrl-Z or the end of the buffer, so a long line costs no more than
    // its bytes. Each run is passed once: its text is copied between the
    // special bytes, while the text takes bytes.
    while (in->pos < in->len || refill(in)) {
        const unsigned char *seg = in->data + in->pos;
        const unsigned char *end = in->data + in->len;
        const unsigned char *stop = nullptr;  // the line feed or Ctrl-Z that ends the run
        // Once the text is cut, only the line's end matters.
        const bool cutBefore = tooLong;
        stop = tooLong || nul ? runEnd(seg, end) : takeText(in, seg, end, String, &n, room, &tooLong, &nul);
        const size_t len = static_cast<size_t>((stop != nullptr ? stop : end) - seg);
        // What a cut leaves out: from the cut on in the run that cut the text, whole in later runs.
        if (tooLong && !nul && !in->cutHeldText)
            in->cutHeldText = holdsText(cutBefore ? seg : in->cutAt, seg + len);
        const bool lf = stop != nullptr && *stop == '\n';
        in->pos += lf ? len + 1 : len;
        input = input || len > 0 || lf;
        if (stop != nullptr && !lf) {
            // Nothing after Ctrl-Z is input, not even what is already buffered.
            in->ended = true;
            in->pos = in->len;
            peekAfterCtrlZ(in, static_cast<size_t>(stop - in->data));
        }
        if (stop != nullptr) break;
    }
    if (input) in->lastLine = in->line;
    String[n] = 0;
    if (tooLong || nul)
        reportOf(FileName{in->name}, ": line ", in->line, nul ? " holds a NUL byte" : " is too long",
                 "; kept the first ", n, " characters");
    ++in->line;
    return n + 1;
}
