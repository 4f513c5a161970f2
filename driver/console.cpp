// Console output with text attributes, shown as ANSI colour sequences, and
// the diagnostics on standard error.
#include "driver/console.h"

#include <cstdarg>
#include <cstdio>

const char *ProgramName = "mep2mec";

namespace {

ConsoleMode Mode = ConsoleMode::Plain;

// The 16 console colours are black, blue, green, cyan, red, magenta, brown and
// light grey, then their bright forms; ANSI numbers the first eight otherwise.
constexpr int AnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

void consoleOpen(ConsoleMode mode) { Mode = mode; }

void consoleClear() {
    if (Mode == ConsoleMode::Terminal) fputs("\033[H\033[2J", stdout);
}

void consoleLine(const char *format, ...) {
    if (Mode == ConsoleMode::Silent) return;
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
}

void consolePrint(int attribute, const char *format, ...) {
    if (Mode == ConsoleMode::Silent) return;
    char line[256];
    va_list args;
    va_start(args, format);
    int len = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (len < 0) return;
    if (len >= static_cast<int>(sizeof line)) len = sizeof line - 1;
    if (Mode != ConsoleMode::Terminal) {
        fwrite(line, 1, static_cast<size_t>(len), stdout);
        return;
    }
    int body = len;
    while (body > 0 && (line[body - 1] == '\n' || line[body - 1] == '\r')) --body;
    int fg = attribute & 15, bg = (attribute >> 4) & 7;
    printf("\033[0;%d;%d%sm", (fg < 8 ? 30 : 90) + AnsiOf[fg & 7], 40 + AnsiOf[bg], attribute & 128 ? ";5" : "");
    fwrite(line, 1, static_cast<size_t>(body), stdout);
    fputs("\033[0m", stdout);
    fwrite(line + body, 1, static_cast<size_t>(len - body), stdout);
}

void report(const char *format, ...) {
    char message[512];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    fprintf(stderr, "%s: %s\n", ProgramName, message);
}
