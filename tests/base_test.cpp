// The base layer's text rules: code page 437 decoding, the hex form of a
// text's bytes and the one escaper every tool shows texts with.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/colours.h"
#include "base/console.h"
#include "base/formatter.h"
#include "base/json.h"
#include "base/names.h"
#include "base/text.h"
#include "support.h"

namespace {

// The formatter and the C library agree on `format` with `args`, for every
// room from none to enough: the same length, and the same text where it fits.
template <typename... Args>
void expectAsSnprintf(const char *format, Args... args) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    for (size_t size : {0, 1, 2, 5, 9, 300}) {
        char mine[300], theirs[300];
        memset(mine, '#', sizeof mine), memset(theirs, '#', sizeof theirs);
        int n = formatText(mine, size, format, args...);
        int expected = snprintf(theirs, size, format, args...);
        EXPECT_EQ(n, expected) << '"' << format << "\" room " << size;
        EXPECT_EQ(std::string(mine, sizeof mine), std::string(theirs, sizeof theirs)) << '"' << format << "\" room " << size;
    }
#pragma GCC diagnostic pop
}

TEST(Formatter, NumbersAsTheCLibraryPrintsThem) {
    const char *forms[] = {"%d", "%2d", "%-4d|", "%05d", "%-05d|", "%*d", "%i", "x%3dy%dz\n", "%d%%", "%0*d"};
    const int values[] = {0, 7, -7, 42, 123456, INT_MAX, INT_MIN};
    for (const char *form : forms) {
        for (int v : values) {
            if (strchr(form, '*') != nullptr) {
                for (int width : {0, 3, 12, -6}) expectAsSnprintf(form, width, v, v);
            } else {
                expectAsSnprintf(form, v, v);
            }
        }
    }
    for (long v : {0L, -1L, LONG_MAX, LONG_MIN}) expectAsSnprintf("%ld %5ld|%-3ld", v, v, v);
    for (long long v : {0LL, LLONG_MAX, LLONG_MIN}) expectAsSnprintf("%lld", v);
    for (unsigned v : {0u, 9u, UINT_MAX}) expectAsSnprintf("%u %4u", v, v);
    for (unsigned long v : {0UL, ULONG_MAX}) expectAsSnprintf("%lu", v);
    for (size_t v : {size_t{0}, size_t{65536}, SIZE_MAX}) expectAsSnprintf("%zu bytes, %3zu", v, v);
    expectAsSnprintf("%zd", static_cast<ptrdiff_t>(-5));
}

TEST(Formatter, TextsAndCharactersAsTheCLibraryPrintsThem) {
    const char *forms[] = {"%s", "[%5s]", "[%-5s]", "%.3s", "%-8.2s|", "%s<>%s<\r\n", "%c", "%3c|%-3c|"};
    const char *texts[] = {"", "a", "Medium Laser     ", "(R) Flamer           ", "h\xe9\x1b"};
    for (const char *form : forms) {
        for (const char *text : texts) {
            if (strchr(form, 'c') != nullptr)
                expectAsSnprintf(form, text[0], 'z');
            else
                expectAsSnprintf(form, text, text);
        }
    }
    for (int precision : {0, 2, 40, -1}) expectAsSnprintf(".%.*s.%s.tmp", precision, "KTR-5S.mec", "x7Qa2bLm");
    for (int width : {-9, 0, 9}) expectAsSnprintf("%*s|", width, "ab");
    expectAsSnprintf("no conversion at all");
    expectAsSnprintf("%%");
}

// The forms it leaves to the C library come out as the C library makes them,
// wherever they stand in the line.
TEST(Formatter, OtherFormsAsTheCLibraryPrintsThem) {
    expectAsSnprintf("\\x%02x", 0x9b);
    expectAsSnprintf("%d then %x then %s", 12, 255, "end");
    expectAsSnprintf("%+d % d %.3d %#o", 5, 5, 5, 8);
    expectAsSnprintf("%5.1f%%", 99.25);
    expectAsSnprintf("%hd %hhu", 70000, 300);
    expectAsSnprintf("%5%");
}

// A message is the whole text whatever its length: the same bytes as the C
// library's, for texts shorter and longer than any line buffer, UTF-8
// characters kept whole.
TEST(Formatter, MessagesAreNeverCut) {
    const std::string name = std::string(300, 'x') + "\xc3\xa9" + std::string(700, 'y');
    for (size_t len : {size_t{0}, size_t{1}, size_t{254}, size_t{255}, size_t{256}, size_t{301}, name.size()}) {
        const std::string part = name.substr(0, len);
        char theirs[2048];
        const int n = snprintf(theirs, sizeof theirs, "offset %zu: '%s' (%d)", len, part.c_str(), -1);
        EXPECT_EQ(formatString("offset %zu: '%s' (%d)", len, part.c_str(), -1), std::string(theirs, static_cast<size_t>(n)))
            << len;
    }
}

TEST(Formatter, TextsCopiedAsTheCLibraryPrintsThem) {
    for (const char *text : {"", "K", "KTR-5S", "Kestrel Striker with a long name"}) {
        for (size_t size : {0, 1, 2, 7, 40}) {
            char mine[40], theirs[40];
            memset(mine, '#', sizeof mine), memset(theirs, '#', sizeof theirs);
            size_t n = copyText(mine, size, text);
            snprintf(theirs, size, "%s", text);
            EXPECT_EQ(std::string(mine, sizeof mine), std::string(theirs, sizeof theirs)) << text << " in " << size;
            EXPECT_EQ(n, size == 0 ? 0 : strlen(theirs)) << text << " in " << size;
        }
    }
}

// Runs of every length around the short forms' bounds, moved forward, back
// and apart, each from an exact-size heap copy: every byte as memmove leaves
// it, nothing written outside the run.
TEST(Bytes, MovedAsMemmoveMovesThem) {
    for (size_t n = 0; n <= 40; ++n) {
        for (int shift : {-9, -7, -1, 0, 1, 3, 8, 17, 64}) {
            const size_t room = n + 80, from = 40;
            std::vector<char> mine(room), theirs(room);
            for (size_t i = 0; i < room; ++i) mine[i] = theirs[i] = static_cast<char>('!' + i * 7 % 90);
            const size_t to = static_cast<size_t>(static_cast<long>(from) + shift);
            std::vector<char> source(mine.begin() + from, mine.begin() + from + n);  // exact size, for the sanitizer
            if (shift == 64 && n == 0) continue;  // an empty source has no bytes to point at
            if (shift == 64) {
                moveBytes(mine.data() + to - 64, source.data(), n);
                memmove(theirs.data() + to - 64, source.data(), n);
            } else {
                moveBytes(mine.data() + to, mine.data() + from, n);
                memmove(theirs.data() + to, theirs.data() + from, n);
            }
            EXPECT_EQ(std::string(mine.begin(), mine.end()), std::string(theirs.begin(), theirs.end()))
                << n << " bytes moved by " << shift;
        }
    }
}

// Runs of every length around the short forms' bounds, alike and differing
// in each byte, each from an exact-size heap copy: the answer memcmp gives.
TEST(Bytes, ComparedAsMemcmpComparesThem) {
    for (size_t n = 1; n <= 40; ++n) {
        std::vector<char> a(n);
        for (size_t i = 0; i < n; ++i) a[i] = static_cast<char>('!' + i * 7 % 90);
        for (size_t differs = 0; differs <= n; ++differs) {  // n: none differs
            std::vector<char> b = a;
            if (differs < n) b[differs] = static_cast<char>(b[differs] ^ 0x40);
            EXPECT_EQ(sameBytes(a.data(), b.data(), n), memcmp(a.data(), b.data(), n) == 0) << n << " bytes, " << differs;
        }
    }
}

TEST(Formatter, DecimalDigits) {
    for (long long v : {0LL, 5LL, 9LL, 10LL, 42LL, 99LL, 100LL, -5LL, -10LL, 1000000007LL, LLONG_MAX, LLONG_MIN}) {
        char mine[24], theirs[24];
        char *end = putDecimal(mine, v);
        *end = 0;
        snprintf(theirs, sizeof theirs, "%lld", v);
        EXPECT_STREQ(mine, theirs);
    }
}

// The page's answers are read by a JSON reader: each string must be the text
// a JSON library writes for it, broken UTF-8 included.
std::string libraryString(const std::string &s) {
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string writtenString(const std::string &s) {
    JsonText j;
    jsonString(&j, nullptr, s);
    return j.text;
}

TEST(Json, StringsAsTheJsonLibraryWritesThem) {
    const std::vector<std::string> cases = {
        "", "KTR-5S", "say \"hi\"", "back\\slash", std::string("nul\0byte", 8), "\b\f\n\r\t\x01\x1f\x7f",
        "\xc3\xa9T\xc3\x9f", "\xe2\x95\x9b", "\xf0\x9f\x98\x80",         // é, ß, a box corner, an emoji
        "\x80", "\xbf\xbf", "\xc0\xaf", "\xc1\xbf", "\xe0\x80\xaf",       // stray continuations, overlong forms
        "\xed\xa0\x80", "\xed\x9f\xbf", "\xf4\x90\x80\x80", "\xf5\x80",  // surrogates, beyond U+10FFFF
        "\xc3", "\xe2\x95", "\xf0\x9f\x98", "a\xe2\x95" "b", "\xe2\x95\xe2\x95\x9b", "\xff\xfe",  // cut short
    };
    for (const std::string &s : cases) EXPECT_EQ(writtenString(s), libraryString(s)) << hexBytes(s.data(), s.size());
    // Every string of one and two bytes, and many longer ones made of the
    // bytes that begin, continue and break characters.
    std::string s;
    for (int a = 0; a < 256; ++a) {
        for (int b = -1; b < 256; ++b) {
            s.assign(1, static_cast<char>(a));
            if (b >= 0) s += static_cast<char>(b);
            ASSERT_EQ(writtenString(s), libraryString(s)) << hexBytes(s.data(), s.size());
        }
    }
    const unsigned char bytes[] = {'a', '"', '\\', 0x01, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xc2,
                                   0xdf, 0xe0, 0xe1, 0xed, 0xef, 0xf0, 0xf1, 0xf4, 0xf5, 0xff};
    unsigned state = 1;
    for (int n = 0; n < 100000; ++n) {
        s.clear();
        for (size_t len = 3 + n % 6; s.size() < len;) {
            state = state * 1103515245u + 12345u;
            s += static_cast<char>(bytes[(state >> 16) % sizeof bytes]);
        }
        ASSERT_EQ(writtenString(s), libraryString(s)) << hexBytes(s.data(), s.size());
    }
}

TEST(Json, ValuesInOrderWithTheirCommas) {
    JsonText j;
    jsonOpen(&j, nullptr, '{');
    jsonString(&j, "line", "KTR-5S.mep -> KTR-5S.mec");
    jsonBool(&j, "written", true);
    jsonNumber(&j, "status", -2);
    jsonStrings(&j, "stderr", {});
    jsonOpen(&j, "lines", '[');
    for (long long n : {0LL, LLONG_MIN, LLONG_MAX}) {
        jsonOpen(&j, nullptr, '{');
        jsonNumber(&j, "n", n);
        jsonBool(&j, "cut", false);
        jsonClose(&j, '}');
    }
    jsonClose(&j, ']');
    jsonStrings(&j, "summary", {"a", "b"});
    jsonClose(&j, '}');
    nlohmann::json read = nlohmann::json::parse(j.text, nullptr, false);
    ASSERT_FALSE(read.is_discarded()) << j.text;
    nlohmann::json lines = nlohmann::json::array();
    for (long long n : {0LL, LLONG_MIN, LLONG_MAX}) lines.push_back({{"n", n}, {"cut", false}});
    EXPECT_EQ(read, (nlohmann::json{{"line", "KTR-5S.mep -> KTR-5S.mec"}, {"written", true}, {"status", -2},
                                    {"stderr", nlohmann::json::array()}, {"lines", lines}, {"summary", {"a", "b"}}}));
}

TEST(DosText, UpperHalfOfTheCodePage) {
    struct Case {
        unsigned char byte;
        unsigned codePoint;
        const char *utf8;
    } cases[] = {
        {0x41, 0x41, "A"},        {0x7F, 0x7F, "\x7f"},     {0x80, 0x00C7, "Ç"}, {0x81, 0x00FC, "ü"},
        {0x82, 0x00E9, "é"},      {0x9E, 0x20A7, "₧"},      {0xB0, 0x2591, "░"}, {0xE1, 0x00DF, "ß"},
        {0xFA, 0x00B7, "·"},      {0xFF, 0x00A0, "\u00a0"},
    };
    for (const Case &c : cases) {
        const char byte = static_cast<char>(c.byte);
        EXPECT_EQ(dosCodePoint(c.byte), c.codePoint) << int{c.byte};
        EXPECT_EQ(dosText(&byte, 1), c.utf8) << int{c.byte};
    }
    // Each byte is one character, whatever its neighbours.
    EXPECT_EQ(dosText("K\x82st\xe1\0x", 7), std::string("Kést" "ß\0x", 9));
    EXPECT_EQ(hexBytes("K\x82\0\xff", 4), "4b8200ff");
    EXPECT_EQ(hexBytes("", 0), "");
}

TEST(DosText, QuotedText) {
    struct Case {
        std::string bytes;
        bool dots;
        const char *shown;
    } cases[] = {
        {"Medium Laser", false, "\"Medium Laser\""},
        {"Medium Laser", true, "\"Medium·Laser\""},
        {"", true, "\"\""},
        {"a\"b\\c", false, "\"a\\\"b\\\\c\""},
        {std::string("\0\x01\x1f\x7f", 4), false, "\"\\x00\\x01\\x1f\\x7f\""},
        {"\x1b[2J", true, "\"\\x1b[2J\""},
        {"\x82\xe1\xb0\xff", false, "\"éß░\u00a0\""},
        {"\xfa \xfa", false, "\"· ·\""},
        {"\xfa \xfa", true, "\"\\xfa·\\xfa\""},  // the dot of a blank is not the byte's dot
    };
    for (const Case &c : cases)
        EXPECT_EQ(quotedText(c.bytes.data(), c.bytes.size(), c.dots), c.shown) << c.shown;
    EXPECT_EQ(utf8Length(quotedText("\x82 \xb0", 3, true)), 5u);
}

TEST(DosText, Utf8Sequences) {
    struct Case {
        std::string bytes;
        size_t len;
        unsigned cp;
    } cases[] = {
        {"A", 1, 0x41},
        {"\xc2\x9b", 2, 0x9B},          // a C1 control, as a character
        {"\xc5\x9b", 2, 0x15B},         // ś: 0x9B as a continuation byte
        {"\xe2\x95\x9b", 3, 0x255B},    // ╛
        {"\xf0\x9f\x98\x80", 4, 0x1F600},
        {"\xf4\x8f\xbf\xbf", 4, 0x10FFFF},
        {"\x9b", 0, 0},                 // a stray continuation byte
        {"\xc2", 0, 0},                 // cut short
        {"\xc2" "A", 0, 0},
        {"\xc1\x9b", 0, 0},             // overlong
        {"\xe0\x82\x9b", 0, 0},         // overlong
        {"\xed\xa0\x80", 0, 0},         // a surrogate
        {"\xf4\x90\x80\x80", 0, 0},     // beyond U+10FFFF
        {"\xf8\x88\x80\x80\x80", 0, 0},
        {"", 0, 0},
    };
    for (const Case &c : cases) {
        unsigned cp = 0;
        EXPECT_EQ(utf8Sequence(c.bytes.data(), c.bytes.size(), &cp), c.len) << hexBytes(c.bytes.data(), c.bytes.size());
        if (c.len > 0) {
            EXPECT_EQ(cp, c.cp) << hexBytes(c.bytes.data(), c.bytes.size());
        }
    }
}

// The locale as the environment gives it, for the duration of a test.
struct Locale {
    explicit Locale(const char *all, const char *ctype = nullptr, const char *lang = nullptr) {
        set("LC_ALL", all);
        set("LC_CTYPE", ctype);
        set("LANG", lang);
    }
    ~Locale() {
        for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"}) unsetenv(name);
    }
    static void set(const char *name, const char *value) {
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
};

TEST(DosText, CharacterSetOfTheLocale) {
    struct Case {
        const char *all, *ctype, *lang;
        bool utf8;
    } cases[] = {
        {nullptr, nullptr, nullptr, true},
        {"C", nullptr, nullptr, true},
        {"POSIX", nullptr, nullptr, true},
        {"C.UTF-8", nullptr, nullptr, true},
        {"en_GB.utf8", nullptr, nullptr, true},
        {"de_DE.UTF-8@euro", nullptr, nullptr, true},
        {"de_DE.ISO-8859-1", nullptr, nullptr, false},
        {"ru_RU.KOI8-R", nullptr, nullptr, false},
        {"de_DE", nullptr, nullptr, false},
        {"", "en_US.ISO-8859-15", "en_US.UTF-8", false},  // an empty one counts as unset
        {nullptr, nullptr, "fr_FR.ISO-8859-1", false},
        {"en_US.UTF-8", "de_DE.ISO-8859-1", nullptr, true},  // LC_ALL first
        {nullptr, "C.UTF-8", "de_DE", true},                 // then LC_CTYPE
    };
    for (const Case &c : cases) {
        Locale locale(c.all, c.ctype, c.lang);
        EXPECT_EQ(shownAsUtf8(), c.utf8) << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " "
                                         << (c.lang ? c.lang : "-");
    }
}

// Names in messages: control characters as \xNN, C1 controls as the
// terminal would read them; letters, in UTF-8 or not, as they are.
TEST(Messages, ControlCharactersOfBothHalves) {
    struct Case {
        std::string text;
        const char *utf8, *eightBit;
    } cases[] = {
        {"a\x1b[2J\n", "a\\x1b[2J\\x0a", "a\\x1b[2J\\x0a"},
        {"a\x9b" "2J", "a\\x9b" "2J", "a\\x9b" "2J"},                 // 8-bit CSI
        {"a\xc2\x9b" "2J", "a\\xc2\\x9b" "2J", "a\xc2\\x9b" "2J"},              // C1 as a character
        {"\xc2\x85\xc2\x80\xc2\x9f", "\\xc2\\x85\\xc2\\x80\\xc2\\x9f", "\xc2\\x85\xc2\\x80\xc2\\x9f"},
        {"\xc2\xa0\xc2\xa9", "\xc2\xa0\xc2\xa9", "\xc2\xa0\xc2\xa9"},  // no-break space, ©: characters
        {"Kestrel-\xc3\xa9-\xc5\x9b-\xd1\x9b", "Kestrel-\xc3\xa9-\xc5\x9b-\xd1\x9b",
         "Kestrel-\xc3\xa9-\xc5\\x9b-\xd1\\x9b"},                              // é ś ћ
        {"caf\xe9 \x80\x9f\xa0", "caf\xe9 \\x80\\x9f\xa0", "caf\xe9 \\x80\\x9f\xa0"},  // not UTF-8
        {"\xe2\x95\x9b", "\xe2\x95\x9b", "\xe2\\x95\\x9b"},
        {"\xc2", "\xc2", "\xc2"},
    };
    for (const Case &c : cases) {
        {
            Locale locale("C.UTF-8");
            EXPECT_EQ(messageText(c.text.c_str()), c.utf8) << hexBytes(c.text.data(), c.text.size());
        }
        Locale locale("de_DE.ISO-8859-1");
        EXPECT_EQ(messageText(c.text.c_str()), c.eightBit) << hexBytes(c.text.data(), c.text.size());
    }
    // An overlong name loses its middle, never half of a shown control.
    Locale locale("C.UTF-8");
    std::string cut = messageText((std::string(300, '\x9b') + std::string(300, 'z')).c_str());
    EXPECT_LE(cut.size(), MaxMessage);
    EXPECT_EQ(cut.rfind("\\x9b\\x9b", 0), 0u);
    EXPECT_NE(cut.find("..."), std::string::npos);
}

// DOS text on a terminal: its characters, never a byte that steers it.
TEST(Console, DosTextOnATerminal) {
    struct Case {
        std::string text;
        const char *utf8, *eightBit;
    } cases[] = {
        {"K\x82st\xe1\r\n", "K\xc3\xa9st\xc3\x9f\r\n", "K\\x82st\\xe1\r\n"},
        {"Evil\x9b" "2J", "Evil\xc2\xa2" "2J", "Evil\\x9b" "2J"},  // 0x9B is the code page's ¢
        {"\x1b]0;title\x07", "^[]0;title^G", "^[]0;title^G"},
        {"a\rb\x7f\n", "a^Mb^?\n", "a^Mb^?\n"},                    // a carriage return that moves back
        {"\xc2\x9b", "\xe2\x94\xac\xc2\xa2", "\\xc2\\x9b"},      // two DOS bytes, ┬¢
    };
    const ConsoleMode mode = consoleMode();
    for (const Case &c : cases) {
        for (const char *charset : {"C.UTF-8", "de_DE.ISO-8859-1"}) {
            Locale locale(charset);
            std::string shown;
            {
                CapturedStdout out;
                consoleOpen(ConsoleMode::Terminal);
                consoleWrite(c.text.data(), c.text.size());
                consoleOpen(ConsoleMode::Plain);
                consoleWrite(c.text.data(), c.text.size());
                shown = out.text();
            }
            EXPECT_EQ(shown, (charset[0] == 'C' ? c.utf8 : c.eightBit) + c.text)
                << charset << " " << hexBytes(c.text.data(), c.text.size());
        }
    }
    consoleOpen(mode);
}

// Names a file cannot take on Windows or on a disk that ignores letter case:
// the device names, by their base name before the first dot, and the
// characters that read as a path, a drive or a wildcard there.
TEST(PortableNames, DevicesAndCharacters) {
    struct Case {
        const char *name;
        bool device;
        const char *saved;
    } cases[] = {
        {"CON.mec", true, "_CON.mec"},         {"con.mec", true, "_con.mec"},
        {"Nul.mec", true, "_Nul.mec"},         {"aux", true, "_aux"},
        {"PRN.x.mec", true, "_PRN.x.mec"},     {"COM1.mec", true, "_COM1.mec"},
        {"com9.mec", true, "_com9.mec"},       {"LPT9.mec", true, "_LPT9.mec"},
        {"lpt5", true, "_lpt5"},               {"CON .mec", true, "_CON .mec"},
        {"COM².mec", true, "_COM².mec"},       {"conout$.mec", true, "_conout$.mec"},
        {"COM0.mec", false, "COM0.mec"},       {"COM10.mec", false, "COM10.mec"},
        {"LPT.mec", false, "LPT.mec"},         {"CON1.mec", false, "CON1.mec"},
        {"CONSOLE.mec", false, "CONSOLE.mec"}, {"_CON.mec", false, "_CON.mec"},
        {"XCON.mec", false, "XCON.mec"},       {".mec", false, ".mec"},
        {"KTR-5S.mec", false, "KTR-5S.mec"},   {"Kestrel é.mec", false, "Kestrel é.mec"},
        // The characters of a path, a drive, a wildcard or a control byte become "_".
        {"..\\..\\evil.mec", false, "___.._evil.mec"}, {"C:x.mec", false, "C_x.mec"},
        // Dots that begin the name, before its extension's, are hidden or dropped elsewhere.
        {"...mec", false, "__.mec"}, {".hidden.mec", false, "_hidden.mec"}, {"a..mec", false, "a..mec"},
        {"a/b*c?d\"e<f>g|h.mec", false, "a_b_c_d_e_f_g_h.mec"},
        {"A\x1b" "B\x7f.mec", false, "A_B_.mec"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isDeviceName(c.name), c.device) << c.name;
        EXPECT_EQ(portableName(c.name), c.saved) << c.name;
    }
}

// WCAG's contrast ratio of two colours "#rrggbb".
double contrastOf(const char *a, const char *b) {
    auto luminance = [](const char *hex) {
        double lin[3];
        for (int i = 0; i < 3; ++i) {
            double c = strtol(std::string(hex + 1 + 2 * i, 2).c_str(), nullptr, 16) / 255.0;
            lin[i] = c <= 0.03928 ? c / 12.92 : pow((c + 0.055) / 1.055, 2.4);
        }
        return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2];
    };
    double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The console's colours as a front end draws them, for every attribute: the
// 16 colours of the text screen, low four bits the foreground, bits 4-6 the
// background, bit 7 blinking; an attribute's own foreground wherever it
// reads at 4.5:1, else one that does, its bright variant where that reads.
TEST(AttributeColours, EveryAttributeLegible) {
    const char *const screen[16] = {"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
                                    "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff",
                                    "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};
    for (int attribute = 0; attribute < 256; ++attribute) {
        const AttributeColours got = attributeColours(attribute);
        const int fg = attribute & 15, bg = (attribute >> 4) & 7;
        EXPECT_STREQ(got.background, screen[bg]) << attribute;
        EXPECT_EQ(got.blink, (attribute & 128) != 0) << attribute;
        const bool reads = contrastOf(screen[fg], screen[bg]) >= 4.5;
        EXPECT_EQ(got.lifted, !reads) << attribute;
        if (reads) EXPECT_STREQ(got.foreground, screen[fg]) << attribute;
        EXPECT_GE(contrastOf(got.foreground, got.background), 4.5) << attribute << " " << got.foreground;
        if (!reads && fg < 8 && contrastOf(screen[fg + 8], screen[bg]) >= 4.5)
            EXPECT_STREQ(got.foreground, screen[fg + 8]) << attribute;
    }
}

// Files saved together in one folder: each under its portable name, and a
// name that an earlier one takes, on a disk that ignores letter case too,
// numbered before its extension; a number already taken is skipped.
TEST(PortableNames, OneFolder) {
    const std::vector<std::string> given = {"A:B.mec", "A*B.mec", "abc.mec", "ABC.mec", "A_B (2).mec",
                                            "Éa.mec", "éA.mec", "ΣΩ.mec", "σω.mec", "x", "X", ".mec", "con.mec", "CON.mec"};
    const std::vector<std::string> saved = {"A_B.mec", "A_B (2).mec", "abc.mec", "ABC (2).mec", "A_B (2) (2).mec",
                                            "Éa.mec", "éA (2).mec", "ΣΩ.mec", "σω (2).mec", "x", "X (2)", ".mec",
                                            "_con.mec", "_CON (2).mec"};
    EXPECT_EQ(namesForOneFolder(given), saved);
}

}  // namespace
