// Console output with text attributes, shown as ANSI colour sequences, and
// the diagnostics on standard error.
#include "base/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/formatter.h"
#include "base/os.h"
#include "base/text.h"

// The program's name, its console and its diagnostics are the process's
// own: there is one standard output and one standard error however many
// runs a process makes, and a run that prints elsewhere for a while puts
// them back (consoleDivert, consoleRestore).
const char *ProgramName = "mep2mec";

namespace {

ConsoleMode Mode = ConsoleMode::Plain;
bool EscapeC1 = true;
// Only the pointer is kept, so the structure must live until consoleCapture is called again.
const ConsoleSink *Sink = nullptr;

bool isControl(unsigned char c) { return c < 32 || c == 127; }

// Formats into `small`, or into a buffer of the right size that the caller
// frees when the text does not fit; gives the text and its length.
char *format(char *small, size_t size, int *len, const char *fmt, va_list args) {
    va_list again;
    va_copy(again, args);
    int n = formatList(small, size, fmt, args);
    char *text = small;
    // n is the length of the whole text, so n equal to size already means a cut: with 256 bytes,
    // 255 characters fit and 256 go to a heap buffer of 257. Without memory the cut text already
    // in `small` is used.
    if (n >= 0 && static_cast<size_t>(n) >= size) {
        text = static_cast<char *>(malloc(static_cast<size_t>(n) + 1));
        if (text != nullptr)
            formatList(text, static_cast<size_t>(n) + 1, fmt, again);
        else
            text = small, n = static_cast<int>(size) - 1;
    }
    va_end(again);
    *len = n < 0 ? 0 : n;
    return text;
}

void putHex(std::string &s, unsigned char c) {
    const char hex[4] = {'\\', 'x', "0123456789abcdef"[c >> 4], "0123456789abcdef"[c & 15]};
    s.append(hex, sizeof hex);
}

// Writes DOS text to the terminal: bytes from 128 on as their characters (as
// \xNN where the terminal takes each byte for a character, lest 0x9B be read
// as a control sequence, or a character's UTF-8 bytes be), control bytes
// other than the line end as "^X".
void putShown(const char *text, size_t len) {
    const bool utf8 = shownAsUtf8();
    std::string s;
    s.reserve(len + len / 8);
    for (size_t i = 0; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 128 && utf8) {
            s += dosText(text + i, 1);
        } else if (c >= 128) {
            putHex(s, c);
        } else if (isControl(c) && c != '\n' && !(c == '\r' && i + 1 < len && text[i + 1] == '\n')) {
            // Adding 64 turns 27 into '[' and 13 into 'M'; 127 would leave ASCII, so it gets '?'.
            // A carriage return lands here unless its line feed follows in the same call.
            s += '^';
            s += static_cast<char>(c == 127 ? '?' : c + 64);
        } else {
            s += static_cast<char>(c);
        }
    }
    osTerminalWrite(s.data(), s.size());
}

}  // namespace

void consoleOpen(ConsoleMode mode) { Mode = mode; }

ConsoleMode consoleMode() { return Mode; }

bool consoleShows() { return Mode != ConsoleMode::Silent; }

void consoleCapture(const ConsoleSink *sink) { Sink = sink; }

ConsoleState consoleDivert(ConsoleMode mode, const ConsoleSink *sink) {
    const ConsoleState was = {Mode, Sink};
    Mode = mode;
    Sink = sink;
    return was;
}

void consoleRestore(const ConsoleState &state) {
    Mode = state.mode;
    Sink = state.sink;
}

namespace {

void toSink(int attribute, const char *text, size_t len) {
    if (Sink != nullptr && Sink->line != nullptr) Sink->line(Sink->context, attribute, text, len);
}

}  // namespace

void consoleClear() {
    if (Mode == ConsoleMode::Terminal) osTerminalClear();
}

void consoleLine(const char *fmt, ...) {
    if (Mode == ConsoleMode::Silent) return;
    va_list args;
    va_start(args, fmt);
    char small[256];
    int len = 0;
    char *line = format(small, sizeof small, &len, fmt, args);
    va_end(args);
    if (Mode == ConsoleMode::Plain)
        osConsoleWrite(line, static_cast<size_t>(len));
    else if (Mode == ConsoleMode::Captured)
        toSink(-1, line, static_cast<size_t>(len));
    else
        putShown(line, static_cast<size_t>(len));
    if (line != small) free(line);
}

void consoleWrite(const char *text, size_t len) {
    if (Mode == ConsoleMode::Silent) return;
    if (Mode == ConsoleMode::Plain) osConsoleWrite(text, len);
    if (Mode == ConsoleMode::Captured) toSink(-1, text, len);
    if (Mode == ConsoleMode::Terminal) putShown(text, len);
}

namespace {

// One line of `len` characters in `attribute`, on the terminal or to the sink.
void printShownLine(int attribute, const char *line, int len) {
    if (Mode == ConsoleMode::Captured) {
        toSink(attribute, line, static_cast<size_t>(len));
        return;
    }
    // For "ab\r\n" len is 4 and body 2. The line end is held back from putShown and written
    // unchanged once the colour has ended.
    int body = len;
    while (body > 0 && (line[body - 1] == '\n' || line[body - 1] == '\r')) --body;
    osTerminalColour(attribute);
    putShown(line, static_cast<size_t>(body));
    osTerminalColourEnd();
    osTerminalWrite(line + body, static_cast<size_t>(len - body));
}

}  // namespace

void consolePrint(int attribute, const char *fmt, ...) {
    if (Mode == ConsoleMode::Silent) return;
    char line[256];
    va_list args;
    va_start(args, fmt);
    int len = formatList(line, sizeof line, fmt, args);
    va_end(args);
    if (len < 0) return;
    if (len >= static_cast<int>(sizeof line)) len = sizeof line - 1;
    if (Mode == ConsoleMode::Plain) {
        osConsoleWrite(line, static_cast<size_t>(len));
        return;
    }
    printShownLine(attribute, line, len);
}

void consolePrintLines(int attribute, const char *text, size_t len) {
    if (Mode == ConsoleMode::Silent) return;
    if (Mode == ConsoleMode::Plain) {
        osConsoleWrite(text, len);
        return;
    }
    // Each line goes separately so that its attribute can end before its line feed; "a\nbc" gives
    // two pieces of 2 bytes, the last without a line feed.
    while (len > 0) {
        const void *lf = memchr(text, '\n', len);
        size_t n = lf != nullptr ? static_cast<size_t>(static_cast<const char *>(lf) - text) + 1 : len;
        printShownLine(attribute, text, static_cast<int>(n));
        text += n;
        len -= n;
    }
}

void messageEscapesC1(bool on) { EscapeC1 = on; }

std::string messageText(const char *text, size_t maxLen) {
    const size_t len = strlen(text);
    // Most messages are printable ASCII throughout, taken in one piece; the
    // terminal's character set matters only from a byte of 128 on.
    size_t plain = 0;
    while (plain < len && text[plain] >= 32 && text[plain] < 127) ++plain;
    std::string s(text, plain);
    int utf8 = -1;  // not asked yet
    for (size_t i = plain; i < len;) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned cp = 0;
        if (c >= 128 && EscapeC1 && utf8 < 0) utf8 = shownAsUtf8() ? 1 : 0;
        size_t n = c >= 128 && utf8 == 1 && EscapeC1 ? utf8Sequence(text + i, len - i, &cp) : 0;
        if (n > 0) {
            // A character: kept, unless it is a C1 control.
            for (size_t k = 0; k < n; ++k)
                if (cp < 0xA0) putHex(s, static_cast<unsigned char>(text[i + k]));
            if (cp >= 0xA0) s.append(text + i, n);
            i += n;
            continue;
        }
        if (isControl(c) || (EscapeC1 && c >= 0x80 && c <= 0x9F))
            putHex(s, c);
        else
            s += static_cast<char>(c);
        ++i;
    }
    if (s.size() <= maxLen) return s;
    // Cut on character boundaries: a UTF-8 continuation byte stays with its lead.
    size_t head = maxLen / 2 - 2, tail = s.size() - (maxLen - head - 3);
    while (head > 0 && (static_cast<unsigned char>(s[head]) & 0xC0) == 0x80) --head;
    while (tail < s.size() && (static_cast<unsigned char>(s[tail]) & 0xC0) == 0x80) ++tail;
    return s.substr(0, head) + "..." + s.substr(tail);
}

std::string joinPieces(const PieceLine &line) {
    std::string s;
    for (const LinePiece &p : line) s += p.text;
    return s;
}

void addPiece(PieceLine *line, FileName name) { line->push_back({name.text, true}); }

void addPiece(PieceLine *line, const std::string &text) {
    // Text after text grows one piece, so only names split a line: "a", 5 and a name give "a5" and
    // the name.
    if (!line->empty() && !line->back().name)
        line->back().text += text;
    else
        line->push_back({text, false});
}

void addPiece(PieceLine *line, const char *text) { addPiece(line, std::string(text)); }

void reportLine(const PieceLine &message) {
    // A sink takes the diagnostic whatever the mode, and a null `report` drops it rather than
    // falling back to standard error.
    if (Sink != nullptr) {
        if (Sink->report == nullptr) return;
        PieceLine shown = {{std::string(ProgramName) + ": ", false}};
        for (const LinePiece &p : message) {
            // Each piece is shortened on its own, so the whole may pass MaxMessage, unlike the
            // joined line below.
            if (p.name)
                shown.push_back({messageText(p.text.c_str()), true});
            else
                addPiece(&shown, messageText(p.text.c_str()));
        }
        // `shown` is gone after this function, so a sink must copy what it keeps.
        Sink->report(Sink->context, shown);
        return;
    }
    std::string line = std::string(ProgramName) + ": " + messageText(joinPieces(message).c_str());
    line += '\n';
    fwrite(line.data(), 1, line.size(), stderr);
}

void report(const char *fmt, ...) {
    char small[512];
    int len = 0;
    va_list args;
    va_start(args, fmt);
    char *message = format(small, sizeof small, &len, fmt, args);
    va_end(args);
    // The piece copies the text, so the buffer can be freed before reporting. Names formatted into
    // it are no longer told apart; reportOf keeps them apart.
    PieceLine line = {{message, false}};
    if (message != small) free(message);
    reportLine(line);
}
