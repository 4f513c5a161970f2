// Console output with text attributes, shown as ANSI colour sequences, and
// the diagnostics on standard error.
#include "base/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/os.h"

const char *ProgramName = "mep2mec";

namespace {

ConsoleMode Mode = ConsoleMode::Plain;
const ConsoleSink *Sink = nullptr;

bool isControl(unsigned char c) { return c < 32 || c == 127; }

// Formats into `small`, or into a buffer of the right size that the caller
// frees when the text does not fit; gives the text and its length.
char *format(char *small, size_t size, int *len, const char *fmt, va_list args) {
    va_list again;
    va_copy(again, args);
    int n = vsnprintf(small, size, fmt, args);
    char *text = small;
    if (n >= 0 && static_cast<size_t>(n) >= size) {
        text = static_cast<char *>(malloc(static_cast<size_t>(n) + 1));
        if (text != nullptr)
            vsnprintf(text, static_cast<size_t>(n) + 1, fmt, again);
        else
            text = small, n = static_cast<int>(size) - 1;
    }
    va_end(again);
    *len = n < 0 ? 0 : n;
    return text;
}

// Writes a terminal line: control bytes other than the line end as "^X".
void putShown(const char *text, size_t len) {
    size_t start = 0;
    for (size_t i = 0; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!isControl(c) || c == '\n' || c == '\r') continue;
        osTerminalWrite(text + start, i - start);
        char shown[2] = {'^', static_cast<char>(c == 127 ? '?' : c + 64)};
        osTerminalWrite(shown, 2);
        start = i + 1;
    }
    osTerminalWrite(text + start, len - start);
}

}  // namespace

void consoleOpen(ConsoleMode mode) { Mode = mode; }

ConsoleMode consoleMode() { return Mode; }

void consoleCapture(const ConsoleSink *sink) { Sink = sink; }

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
    if (Mode == ConsoleMode::Plain) {
        vprintf(fmt, args);
    } else if (Mode == ConsoleMode::Captured) {
        char small[256];
        int len = 0;
        char *line = format(small, sizeof small, &len, fmt, args);
        toSink(-1, line, static_cast<size_t>(len));
        if (line != small) free(line);
    } else {
        char small[256];
        int len = 0;
        char *line = format(small, sizeof small, &len, fmt, args);
        putShown(line, static_cast<size_t>(len));
        if (line != small) free(line);
    }
    va_end(args);
}

void consolePrint(int attribute, const char *fmt, ...) {
    if (Mode == ConsoleMode::Silent) return;
    char line[256];
    va_list args;
    va_start(args, fmt);
    int len = vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    if (len < 0) return;
    if (len >= static_cast<int>(sizeof line)) len = sizeof line - 1;
    if (Mode == ConsoleMode::Captured) {
        toSink(attribute, line, static_cast<size_t>(len));
        return;
    }
    if (Mode != ConsoleMode::Terminal) {
        fwrite(line, 1, static_cast<size_t>(len), stdout);
        return;
    }
    int body = len;
    while (body > 0 && (line[body - 1] == '\n' || line[body - 1] == '\r')) --body;
    osTerminalColour(attribute);
    putShown(line, static_cast<size_t>(body));
    osTerminalColourEnd();
    osTerminalWrite(line + body, static_cast<size_t>(len - body));
}

std::string messageText(const char *text, size_t maxLen) {
    std::string s;
    for (const char *p = text; *p != 0; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (isControl(c)) {
            char hex[5];
            snprintf(hex, sizeof hex, "\\x%02x", c);
            s += hex;
        } else {
            s += static_cast<char>(c);
        }
    }
    if (s.size() <= maxLen) return s;
    // Cut on character boundaries: a UTF-8 continuation byte stays with its lead.
    size_t head = maxLen / 2 - 2, tail = s.size() - (maxLen - head - 3);
    while (head > 0 && (static_cast<unsigned char>(s[head]) & 0xC0) == 0x80) --head;
    while (tail < s.size() && (static_cast<unsigned char>(s[tail]) & 0xC0) == 0x80) ++tail;
    return s.substr(0, head) + "..." + s.substr(tail);
}

void report(const char *fmt, ...) {
    char small[512];
    int len = 0;
    va_list args;
    va_start(args, fmt);
    char *message = format(small, sizeof small, &len, fmt, args);
    va_end(args);
    std::string line = std::string(ProgramName) + ": " + messageText(message);
    if (message != small) free(message);
    if (Sink != nullptr) {
        if (Sink->report != nullptr) Sink->report(Sink->context, line.data(), line.size());
        return;
    }
    fprintf(stderr, "%s\n", line.c_str());
}
