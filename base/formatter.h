// The lines the programs print over and over (the console's lines, the
// warnings, the sheet printer's lines) are numbers, fixed texts and padded
// texts. This formatter writes exactly those forms with plain copies, so the
// hot paths pay for what a line holds rather than for the C library's
// general formatter; anything else it hands to vsnprintf, so its result is
// always the one vsnprintf gives.
#pragma once

#include <cstdarg>
#include <cstddef>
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
