// The base layer's text rules: code page 437 decoding, the hex form of a
// text's bytes and the one escaper every tool shows texts with.
#include <gtest/gtest.h>

#include <string>

#include "base/text.h"

namespace {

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

}  // namespace
