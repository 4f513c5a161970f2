// Text as the DOS tool wrote it: bytes from 128 on are characters of code
// page 437. Every program and the page show texts through these functions, so
// a name reads the same everywhere; the bytes stored in files never change.
#include "base/text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/os.h"

namespace {

// Unicode code points of bytes 0x80 to 0xFF in code page 437.
constexpr char16_t UpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 80 ÇüéâäàåçêëèïîìÄÅ
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 90 ÉæÆôöòûùÿÖÜ¢£¥₧ƒ
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A0 áíóúñÑªº¿⌐¬½¼¡«»
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B0 ░▒▓│┤╡╢╖╕╣║╗╝╜╛┐
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C0 └┴┬├─┼╞╟╚╔╩╦╠═╬╧
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D0 ╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E0 αßΓπΣσµτΦΘΩδ∞φε∩
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F0 ≡±≥≤⌠⌡÷≈°∙·√ⁿ²■nbsp
};

// Puts the UTF-8 form of code point `cp` (below U+10000) into `out`; gives
// its length, 1 to 3.
size_t putUtf8(unsigned cp, char out[4]) {
    // The length is chosen by how many bits the code point needs: 7 fit one byte, 11 fit two and
    // 16 fit three. U+00E9 takes two: 0xC0 | 3 gives C3, and 0x80 | 0x29 gives A9.
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    // U+2591 becomes E2 96 91. No entry of UpperHalf is above U+25A0, so three bytes are enough
    // for every DOS byte.
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
}

}  // namespace

unsigned dosCodePoint(unsigned char byte) { return byte < 0x80 ? byte : UpperHalf[byte - 0x80]; }


std::string dosText(const char *bytes, size_t len) {
    std::string s;
    // A lower bound only: a byte from 128 on takes two or three bytes of UTF-8, and the string
    // then grows.
    s.reserve(len);
    for (size_t i = 0; i < len; ++i) {
        char utf8[4];
        s.append(utf8, putUtf8(dosCodePoint(static_cast<unsigned char>(bytes[i])), utf8));
    }
    return s;
}

std::string hexBytes(const char *bytes, size_t len) {
    static const char Digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(2 * len);
    for (size_t i = 0; i < len; ++i) {
        // Where char is signed, a byte from 128 on would be negative, and the shift below would
        // index before Digits.
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        s += Digits[c >> 4];
        s += Digits[c & 15];
    }
    return s;
}

namespace {
// One flag for the whole process, read by quotedText for each byte, so it must be set before the
// first text it is to affect.
bool HighBytesAsHex = false;
}  // namespace

void quoteHighBytes(bool on) { HighBytesAsHex = on; }

bool highBytesQuoted() { return HighBytesAsHex; }

std::string c1BytesEscaped(const std::string &text) {
    std::string s;
    s.reserve(text.size());
    for (char c : text) {
        unsigned char b = static_cast<unsigned char>(c);
        char hex[5];
        // Tests single bytes, not characters: "é" (C3 A9) passes unchanged, while E2 95 9B keeps
        // its E2 and continues as \x95\x9b.
        if (b >= 0x80 && b <= 0x9F) {
            snprintf(hex, sizeof hex, "\\x%02x", b);
            s += hex;
        } else {
            s += c;
        }
    }
    return s;
}

std::string quotedText(const char *bytes, size_t len, bool blanksAsDots) {
    constexpr unsigned char MiddleDot = 0xFA;  // code page 437's U+00B7
    std::string s = "\"";
    for (size_t i = 0; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        char utf8[8];
        if (c == ' ' && blanksAsDots) {
            s += "\xc2\xb7";
        } else if (c < 32 || c == 127 || (c == MiddleDot && blanksAsDots) || (c >= 128 && HighBytesAsHex)) {
            snprintf(utf8, sizeof utf8, "\\x%02x", c);
            s += utf8;
        } else if (c == '\\' || c == '"') {
            // Escaping the backslash keeps the \xNN forms unambiguous: a literal \x1b in the text
            // comes out as \\x1b.
            s += '\\';
            s += static_cast<char>(c);
        } else {
            s.append(utf8, putUtf8(dosCodePoint(c), utf8));
        }
    }
    return s + "\"";
}

namespace {

// The locale that names the character set, as the C library takes it: LC_ALL,
// else LC_CTYPE, else LANG, an empty one counting as unset (nullptr when none
// is set). The three are looked for in one pass over the environment, each
// taking its first entry, as getenv does.
const char *characterSetLocale() {
    const char *found[3] = {nullptr, nullptr, nullptr};  // LC_ALL, LC_CTYPE, LANG
    for (char **entry = osEnvironment(); entry != nullptr && *entry != nullptr; ++entry) {
        const char *e = *entry;
        if (e[0] != 'L') continue;  // most entries, at one look
        int which = -1;
        const char *value = nullptr;
        if (strncmp(e, "LC_ALL=", 7) == 0) which = 0, value = e + 7;
        else if (strncmp(e, "LC_CTYPE=", 9) == 0) which = 1, value = e + 9;
        else if (strncmp(e, "LANG=", 5) == 0) which = 2, value = e + 5;
        if (which < 0 || found[which] != nullptr) continue;
        found[which] = value;
        if (which == 0 && *value != 0) break;  // LC_ALL decides
    }
    for (const char *locale : found)
        if (locale != nullptr && *locale != 0) return locale;
    return nullptr;
}

}  // namespace

bool shownAsUtf8() {
    const char *locale = characterSetLocale();
    if (locale == nullptr || strcmp(locale, "C") == 0 || strcmp(locale, "POSIX") == 0) return true;
    const char *dot = strchr(locale, '.');
    if (dot == nullptr) return false;  // a language's own 8-bit character set
    std::string set;
    for (const char *p = dot + 1; *p != 0 && *p != '@'; ++p)
        if (*p != '-' && *p != '_') set += static_cast<char>(*p >= 'A' && *p <= 'Z' ? *p - 'A' + 'a' : *p);
    return set == "utf8";
}

size_t utf8Sequence(const char *s, size_t len, unsigned *cp) {
    const unsigned char *b = reinterpret_cast<const unsigned char *>(s);
    if (len == 0) return 0;
    // Bytes 80 to BF only continue a sequence, C0 and C1 could only begin overlong forms, and F5
    // and above would exceed U+10FFFF, so none of them can lead.
    size_t n = b[0] < 0x80 ? 1 : b[0] >= 0xC2 && b[0] <= 0xDF ? 2 : b[0] >= 0xE0 && b[0] <= 0xEF ? 3
             : b[0] >= 0xF0 && b[0] <= 0xF4 ? 4 : 0;
    if (n == 0 || n > len) return 0;
    // The shifted mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for
    // three, 0x07 for four.
    unsigned c = n == 1 ? b[0] : b[0] & (0x7F >> n);
    for (size_t i = 1; i < n; ++i) {
        if ((b[i] & 0xC0) != 0x80) return 0;
        c = c << 6 | (b[i] & 0x3F);
    }
    constexpr unsigned Least[5] = {0, 0, 0x80, 0x800, 0x10000};
    // The lead byte alone does not rule out every bad form: E0 80 80 decodes to 0, below the least
    // value 0x800, and ED A0 80 to the surrogate U+D800. `cp` is written only once all checks have
    // passed.
    if (c < Least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    *cp = c;
    return n;
}

size_t utf8Length(const std::string &s) {
    size_t n = 0;
    // Counts the bytes that are not continuation bytes (10xxxxxx), which is one for each character
    // of well-formed text.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

std::string dosFromUtf8(const char *text, size_t len, size_t *unheld) {
    std::string out;
    // Enough for the whole result, since each pass adds one byte and consumes at least one.
    out.reserve(len);
    *unheld = 0;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    for (size_t i = 0; i < len;) {
        unsigned c = p[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // The length of the character its lead byte announces, and its code point.
        size_t n = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        unsigned cp = n == 4 ? c & 0x07 : n == 3 ? c & 0x0F : c & 0x1F;
        size_t k = 1;
        // Stops at the first byte that is no continuation, or at the end of the text, leaving in
        // `k` the number of bytes taken.
        for (; n > 0 && k < n && i + k < len && (p[i + k] & 0xC0) == 0x80; ++k) cp = cp << 6 | (p[i + k] & 0x3F);
        bool whole = n > 0 && k == n && !(n == 3 && cp < 0x800) && !(n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) &&
                     !(cp >= 0xD800 && cp <= 0xDFFF);
        int byte = -1;
        // Searches the table backwards from code point to byte: U+00DF is found at 0xE1, while
        // U+03B2, a real beta, is not held and leaves `byte` at -1.
        for (unsigned b = 0x80; whole && b < 0x100 && byte < 0; ++b)
            if (UpperHalf[b - 0x80] == cp) byte = static_cast<int>(b);
        if (byte >= 0) {
            out += static_cast<char>(byte);
        } else {
            out += '?';
            ++*unheld;
        }
        // The byte that broke a sequence is not consumed but read again as a new start: E2 41
        // gives "?A". As `k` is at least 1, the loop always advances.
        i += whole ? n : k;
    }
    return out;
}
