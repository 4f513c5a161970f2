// The console of a run: standard output, cleared once at the start and able
// to show a line in a text attribute (a colour byte: low four bits foreground,
// bits 4-6 background, bit 7 blink). Screen clearing and colour are shown only
// on a terminal; otherwise not one escape byte is written. Companion programs
// that convert in-process silence the run's lines altogether.
#pragma once

enum class ConsoleMode { Plain, Terminal, Silent };

// Chooses how the run's lines are shown; Plain until called.
void consoleOpen(ConsoleMode mode);

// Clears the screen and puts the cursor at its top, on a terminal only.
void consoleClear();

// Prints one of the run's formatted lines, without any attribute.
void consoleLine(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Prints a formatted line in the text attribute `attribute`; the attribute is
// reset before the line end, so it never colours the next line.
void consolePrint(int attribute, const char *format, ...) __attribute__((format(printf, 2, 3)));

// The program named in diagnostics; "mep2mec" unless a companion sets it.
extern const char *ProgramName;

// Prints "<program>: <message>\n" on standard error: warnings and the one
// line that explains a failure.
void report(const char *format, ...) __attribute__((format(printf, 1, 2)));
