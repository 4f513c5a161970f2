// The console of a run: standard output, cleared once at the start and able
// to show a line in a text attribute (a colour byte: low four bits foreground,
// bits 4-6 background, bit 7 blink). Screen clearing and colour are shown only
// on a terminal; otherwise not one escape byte is added. Companion programs
// that convert in-process silence the run's lines altogether. The diagnostics
// on standard error live here too, below every subsystem that reports.
#pragma once

#include <cstddef>
#include <string>

// The printf family that the compiler checks formats against: the C99 one,
// which the Windows build names gnu_printf (set by CMakeLists.txt).
#ifndef PRINTF_FORMAT
#define PRINTF_FORMAT printf
#endif

enum class ConsoleMode { Plain, Terminal, Silent, Captured };

// Chooses how the run's lines are shown; Plain until called.
void consoleOpen(ConsoleMode mode);

// How the run's lines are shown now, to put it back after a quiet spell.
ConsoleMode consoleMode();

// Where a front end that is not a terminal takes the run's lines and the
// diagnostics: `line` receives each printed piece as it would have reached
// standard output, with its text attribute or -1 for none; `report`
// receives each diagnostic line as it would have reached standard error,
// without its line feed. Either may be null, which drops what it would get.
struct ConsoleSink {
    void (*line)(void *context, int attribute, const char *text, size_t len);
    void (*report)(void *context, const char *text, size_t len);
    void *context;
};

// Hands the run's lines (in mode Captured) and every diagnostic to `sink`
// until called again with nullptr, which puts the standard streams back.
void consoleCapture(const ConsoleSink *sink);

// Clears the screen and puts the cursor at its top, on a terminal only.
void consoleClear();

// Prints one of the run's formatted lines, without any attribute. On a
// terminal the control bytes a line holds (the sheet's texts may carry
// them) are shown visibly, ESC as "^[", so a sheet cannot steer the terminal;
// line feeds and carriage returns stay what they are.
void consoleLine(const char *format, ...) __attribute__((format(PRINTF_FORMAT, 1, 2)));

// Prints a formatted line in the text attribute `attribute`; the attribute is
// reset before the line end, so it never colours the next line. Control bytes
// are shown as consoleLine shows them.
void consolePrint(int attribute, const char *format, ...) __attribute__((format(PRINTF_FORMAT, 2, 3)));

// The program named in diagnostics; "mep2mec" unless a companion sets it.
extern const char *ProgramName;

// Prints "<program>: <message>\n" on standard error: warnings and the one
// line that explains a failure. The message stays one line: control bytes
// are shown as \xNN, and a message longer than MaxMessage bytes loses its
// middle (where a long name stands), never its start or its reason at the end.
void report(const char *format, ...) __attribute__((format(PRINTF_FORMAT, 1, 2)));
constexpr size_t MaxMessage = 400;

// `text` as a message shows it: control bytes as \xNN, the middle of an
// overlong text replaced by "...". For names printed on standard output as
// one line each.
std::string messageText(const char *text, size_t maxLen = MaxMessage);
