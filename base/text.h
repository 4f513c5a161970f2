// Text bytes of sheets and mech files as people read them: the DOS tool wrote
// code page 437, so bytes from 128 on are its characters (0x82 "é", 0xE1 "ß").
#pragma once

#include <cstddef>
#include <string>

// The Unicode code point of one DOS byte; bytes below 128 are themselves.
unsigned dosCodePoint(unsigned char byte);

// The UTF-8 text of `len` DOS bytes, each byte one character; control bytes
// are kept as they are, for the caller to escape as its output needs.
std::string dosText(const char *bytes, size_t len);

// The bytes as lower-case hex digits, two a byte: the exact text beside its
// decoded form.
std::string hexBytes(const char *bytes, size_t len);

// The text of `len` DOS bytes in double quotes, as the tools show it on one
// line: control bytes (0 to 31 and 127) as \xNN, a backslash as \\, a double
// quote as \", bytes from 128 on as their characters in UTF-8. With
// `blanksAsDots` each blank is shown as a middle dot (U+00B7), so blanks can be
// counted; byte 0xFA, whose character is that same dot, is then shown as \xfa.
std::string quotedText(const char *bytes, size_t len, bool blanksAsDots);

// Whether the texts a program shows are read as UTF-8 where they are shown:
// true unless the locale (LC_ALL, else LC_CTYPE, else LANG) names another
// character set, as "de_DE.ISO-8859-1" or a bare "de_DE" do; "C", "POSIX"
// and no locale at all count as UTF-8. Where it is false, each byte is a
// character of its own, and bytes 0x80 to 0x9F are the C1 control characters
// (0x9B begins a control sequence as ESC [ does).
bool shownAsUtf8();

// The length, 1 to 4, of the valid UTF-8 sequence at the start of the `len`
// bytes `s`, with its code point in `cp`; 0 when they begin none (a stray
// continuation byte, a sequence cut short, an overlong form, a surrogate, or a
// code point beyond U+10FFFF).
size_t utf8Sequence(const char *s, size_t len, unsigned *cp);

// Whether quotedText shows bytes from 128 on as \xNN rather than as their
// characters (off unless a front end turns it on): for a terminal that does
// not read UTF-8 (see shownAsUtf8), where the characters' UTF-8 bytes would
// be read as characters of their own, 0x80 to 0x9F as C1 controls.
void quoteHighBytes(bool on);
bool highBytesQuoted();

// `text` with its bytes 0x80 to 0x9F as \xNN: UTF-8 for a terminal that does
// not read it, where those bytes of its characters would be C1 controls
// (0xBE is "\u255b", E2 95 9B; 0x9B begins a control sequence).
std::string c1BytesEscaped(const std::string &text);

// The number of characters of the UTF-8 text `s`: the columns it takes on a
// screen, for the characters quotedText gives.
size_t utf8Length(const std::string &s);

// The DOS bytes of the UTF-8 text `text` (`len` bytes): characters that code
// page 437 holds become its bytes; every other character, and every byte
// that is no part of a well-formed UTF-8 character, becomes '?', counted in
// `unheld`.
std::string dosFromUtf8(const char *text, size_t len, size_t *unheld);
