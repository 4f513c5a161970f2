// The lines the programs print over and over (the console's lines, the
// warnings, the sheet printer's lines) are numbers, fixed texts and padded
// texts. This formatter writes exactly those forms with plain copies, so the
// hot paths pay for what a line holds rather than for the C library's
// general formatter; anything else it hands to vsnprintf, so its result is
// always the one vsnprintf gives.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// vsnprintf's contract: writes at most size - 1 characters and a terminator
// into `out` (nothing when size is 0) and gives the length of the whole text.
// Takes %d, %i and %u (with l, ll or z), %s (with a precision, also as .*),
// %c and %%, each with a width (also *) and the flags - and 0; any other
// form makes it format the whole text with vsnprintf.
int formatList(char *out, size_t size, const char *format, va_list args);

// The same, as snprintf.
int formatText(char *out, size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));

// The whole text, however long: for messages, which are never cut.
std::string formatString(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string formatStringList(const char *format, va_list args);

// Writes the decimal digits of `value` (a '-' first when it is negative) at
// `at`, which has room for 20 characters; gives the end of what it wrote.
char *putDecimal(char *at, long long value);

// Moves the `n` bytes at `from` to `to`, which may overlap them, as memmove
// does; a short run (32 bytes or fewer, a line's text) goes as a few words,
// every one read before any is written and none past the n bytes, with no
// call.
inline void moveBytes(void *to, const void *from, size_t n) {
    if (n > 32) {
        memmove(to, from, n);
        return;
    }
    auto load = [from](size_t at, auto word) {
        memcpy(&word, static_cast<const char *>(from) + at, sizeof word);
        return word;
    };
    auto store = [to](size_t at, auto word) { memcpy(static_cast<char *>(to) + at, &word, sizeof word); };
    if (n >= 16) {
        const uint64_t a = load(0, uint64_t{}), b = load(8, uint64_t{}), c = load(n - 16, uint64_t{}),
                       d = load(n - 8, uint64_t{});
        store(0, a), store(8, b), store(n - 16, c), store(n - 8, d);
    } else if (n >= 8) {
        const uint64_t a = load(0, uint64_t{}), b = load(n - 8, uint64_t{});
        store(0, a), store(n - 8, b);
    } else if (n >= 4) {
        const uint32_t a = load(0, uint32_t{}), b = load(n - 4, uint32_t{});
        store(0, a), store(n - 4, b);
    } else if (n > 0) {
        // One to three bytes: the first, the last and the middle one, all read first.
        const char *f = static_cast<const char *>(from);
        char *t = static_cast<char *>(to);
        const char a = f[0], b = f[n / 2], c = f[n - 1];
        t[0] = a, t[n / 2] = b, t[n - 1] = c;
    }
}

// Copies `len` bytes to `at` and gives the end of the copy.
inline char *putBytes(char *at, const char *text, size_t len) {
    memcpy(at, text, len);
    return at + len;
}

// Copies `text` into `out` as far as `size` - 1 characters go, and a
// terminator (nothing when size is 0), as snprintf's "%s" does; gives the
// length copied.
inline size_t copyText(char *out, size_t size, const char *text) {
    if (size == 0) return 0;
    size_t n = 0;
    while (n + 1 < size && text[n] != 0) ++n;
    memcpy(out, text, n);
    out[n] = 0;
    return n;
}
