// The small formatter of the programs' lines.
#include "base/formatter.h"

#include <cstdint>
#include <cstdio>

#include "base/bytes.h"

namespace {

// The text formatted so far: every character counts, those past the room are dropped.
struct Out {
    char *at;
    size_t room;  // characters that fit, the terminator not counted
    // Goes on growing past `room`, so that the caller learns the length the whole text needs.
    size_t len;

    // Once `len` has passed `room` the subtraction wraps round to a huge number; the second test
    // is what keeps such a call from writing.
    void put(const char *text, size_t n) {
        if (n <= room - len && len <= room) {
            for (size_t i = 0; i < n; ++i) at[len + i] = text[i];
        } else if (len < room) {
            memcpy(at + len, text, room - len);
        }
        len += n;
    }
    void fill(char c, size_t n) {
        if (len < room) memset(at + len, c, n < room - len ? n : room - len);
        len += n;
    }
};

// The digits of `value`, written backwards so that they end at `end`; gives their start.
char *digitsBefore(char *end, unsigned long long value) {
    // The body runs once before the test, so zero still gives one digit.
    do {
        *--end = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return end;
}

// A number: its sign, then zeros or blanks to the width.
void putNumber(Out &o, bool negative, unsigned long long magnitude, size_t width, bool left, bool zero) {
    // The largest 64-bit value has 20 digits.
    char digits[24];
    char *end = digits + sizeof digits;
    char *start = digitsBefore(end, magnitude);
    size_t n = static_cast<size_t>(end - start) + (negative ? 1 : 0);
    size_t pad = width > n ? width - n : 0;
    // Blanks go before the sign and zeros after it: -5 in width 4 is "  -5" or, zero-filled,
    // "-005". With `left` set the zero flag is ignored, as in printf.
    if (pad > 0 && !left && !zero) o.fill(' ', pad);
    if (negative) o.put("-", 1);
    if (pad > 0 && !left && zero) o.fill('0', pad);
    o.put(start, static_cast<size_t>(end - start));
    if (pad > 0 && left) o.fill(' ', pad);
}

void putPadded(Out &o, const char *text, size_t n, size_t width, bool left) {
    size_t pad = width > n ? width - n : 0;
    if (!left) o.fill(' ', pad);
    o.put(text, n);
    if (left) o.fill(' ', pad);
}

constexpr int MaxWidth = 1 << 16;  // wider forms are left to vsnprintf

// Reads the digits of a width or precision; -1 when the number is too large.
int numberAt(const char *&f) {
    // The limit is checked after each digit, so `n` cannot overflow however long the digits run.
    // No digits at all give 0, which is what an absent width means, and what "%.s" means for a
    // precision.
    int n = 0;
    for (; *f >= '0' && *f <= '9'; ++f) {
        n = n * 10 + (*f - '0');
        if (n > MaxWidth) return -1;
    }
    return n;
}

// Formats one conversion, `f` standing after its '%'; false for a form left to vsnprintf.
bool convert(Out &o, const char *&f, va_list &args) {
    // Other flags, such as '+', '#' or a blank, end this loop, are then taken for the conversion
    // character and so reach the default case, which leaves them to vsnprintf.
    bool left = false, zero = false;
    for (;; ++f) {
        if (*f == '-')
            left = true;
        else if (*f == '0')
            zero = true;
        else
            break;
    }
    int width = 0;
    if (*f == '*') {
        ++f;
        width = va_arg(args, int);
        if (width < -MaxWidth || width > MaxWidth) return false;
        // A negative width from an argument means left-aligned in its absolute value, so -6 acts
        // as "%-6".
        if (width < 0) left = true, width = -width;
    } else if ((width = numberAt(f)) < 0) {
        return false;
    }
    int precision = -1;
    if (*f == '.') {
        ++f;
        if (*f == '*') {
            ++f;
            precision = va_arg(args, int);
            // A negative precision from an argument counts as none given.
            if (precision < 0) precision = -1;
        } else if ((precision = numberAt(f)) < 0) {
            return false;
        }
    }
    int longs = 0;
    bool sizeType = false;
    if (*f == 'l') {
        ++f, longs = 1;
        if (*f == 'l') ++f, longs = 2;
    } else if (*f == 'z') {
        ++f, sizeType = true;
    }
    // When the format ends inside a conversion this steps past its terminator. The default case
    // then returns false, and formatList stops without reading `f` again.
    const char conversion = *f++;
    const size_t w = static_cast<size_t>(width);
    switch (conversion) {
    case 'd':
    case 'i': {
        // For integers a precision is a least number of digits, which putNumber does not handle.
        if (precision >= 0) return false;
        long long v = sizeType ? va_arg(args, ptrdiff_t)
                      : longs == 2 ? va_arg(args, long long)
                      : longs == 1 ? va_arg(args, long)
                                   : va_arg(args, int);
        // Negated as unsigned, because the lowest long long has no positive counterpart and
        // negating it as signed would overflow.
        unsigned long long magnitude = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        putNumber(o, v < 0, magnitude, w, left, zero);
        return true;
    }
    case 'u': {
        if (precision >= 0) return false;
        unsigned long long v = sizeType ? va_arg(args, size_t)
                               : longs == 2 ? va_arg(args, unsigned long long)
                               : longs == 1 ? va_arg(args, unsigned long)
                                            : va_arg(args, unsigned int);
        putNumber(o, false, v, w, left, zero);
        return true;
    }
    case 's': {
        if (zero || longs != 0 || sizeType) return false;
        const char *s = va_arg(args, const char *);
        if (s == nullptr) return false;
        size_t n = 0;
        // With a precision the scan stops at that many bytes, so the text needs no terminator
        // within them: "%.3s" reads at most three.
        if (precision < 0)
            n = strlen(s);
        else
            while (n < static_cast<size_t>(precision) && s[n] != 0) ++n;
        putPadded(o, s, n, w, left);
        return true;
    }
    case 'c': {
        if (zero || longs != 0 || sizeType || precision >= 0) return false;
        char c = static_cast<char>(va_arg(args, int));
        putPadded(o, &c, 1, w, left);
        return true;
    }
    case '%':
        if (left || zero || width != 0 || precision >= 0 || longs != 0 || sizeType) return false;
        o.put("%", 1);
        return true;
    default:
        return false;
    }
}

}  // namespace

int formatList(char *out, size_t size, const char *format, va_list args) {
    va_list again;
    va_copy(again, args);
    va_list mine;
    // convert advances `mine` as it takes arguments, while `again` stays at the first one for
    // vsnprintf. A local copy can also be passed by reference where va_list is an array type,
    // which a parameter of that type could not.
    va_copy(mine, args);
    // One byte is set aside for the terminator. A size of 0 leaves no room, so nothing is written
    // and the text is only measured.
    Out o = {out, size > 0 ? size - 1 : 0, 0};
    bool general = false;
    for (const char *f = format; *f != 0;) {
        if (*f != '%') {
            // The format's own characters, which are few between conversions.
            if (o.len < o.room) o.at[o.len] = *f;
            ++o.len, ++f;
            continue;
        }
        ++f;
        // One form that convert declines hands over the whole format: vsnprintf starts again from
        // the first argument and overwrites what was put so far, so it does not matter how many
        // arguments were already taken.
        if (!convert(o, f, mine)) {
            general = true;
            break;
        }
    }
    va_end(mine);
    int len;
    if (general || o.len > INT32_MAX) {
        len = vsnprintf(out, size, format, again);
    } else {
        // The terminator follows the text, or takes the last byte of `out` when the text was cut.
        if (size > 0) out[o.len < o.room ? o.len : o.room] = 0;
        len = static_cast<int>(o.len);
    }
    va_end(again);
    return len;
}

// Gives the length of the whole text as snprintf does, so a result of `size` or more means that
// `out` holds a cut text; a negative one is vsnprintf's failure.
int formatText(char *out, size_t size, const char *format, ...) {
    va_list args;
    va_start(args, format);
    int len = formatList(out, size, format, args);
    va_end(args);
    return len;
}

// Tries a stack buffer first and formats a second time only when the text did not fit; a format
// that fails gives an empty string.
std::string formatStringList(const char *format, va_list args) {
    char line[256];
    va_list again;
    va_copy(again, args);
    const int len = formatList(line, sizeof line, format, args);
    std::string text;
    if (len < 0) {
        va_end(again);
        return text;
    }
    // A length of 255 still fits beside the terminator; 256 does not.
    if (static_cast<size_t>(len) < sizeof line) {
        text.assign(line, static_cast<size_t>(len));
    } else {
        // formatList ends its text with a zero byte, so the string is made one longer for the
        // second pass and trimmed afterwards.
        text.resize(static_cast<size_t>(len) + 1);
        formatList(&text[0], text.size(), format, again);
        text.resize(static_cast<size_t>(len));
    }
    va_end(again);
    return text;
}

std::string formatString(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatStringList(format, args);
    va_end(args);
    return text;
}

// Writes no terminator and gives the place after the last digit, so calls can be chained and the
// caller ends the text. `at` must have room for up to 20 characters, a sign and 19 digits.
char *putDecimal(char *at, long long value) {
    // Below 100, the numbers the lines hold most (counts, rows, slots), at once.
    if (value >= 0 && value < 100) {
        if (value < 10) {
            *at = static_cast<char>('0' + value);
            return at + 1;
        }
        at[0] = static_cast<char>('0' + value / 10);
        at[1] = static_cast<char>('0' + value % 10);
        return at + 2;
    }
    // The digits come out last first and their count is not known beforehand, so they are made
    // here and then moved behind the sign.
    char digits[24];
    char *end = digits + sizeof digits;
    unsigned long long magnitude =
        value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    char *start = digitsBefore(end, magnitude);
    if (value < 0) *at++ = '-';
    const size_t n = static_cast<size_t>(end - start);
    moveBytes(at, start, n);
    return at + n;
}
