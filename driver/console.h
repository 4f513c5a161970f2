// The console of a run: standard output, cleared once at the start and able
// to show a line in a text attribute (a colour byte: low four bits foreground,
// bits 4-6 background, bit 7 blink). Screen clearing and colour are shown only
// when standard output is a terminal; otherwise not one escape byte is written.
#pragma once

// Decides once whether the console is a terminal (the run asks isatty).
void consoleOpen(bool terminal);

// Clears the screen and puts the cursor at its top, on a terminal only.
void consoleClear();

// Prints one formatted line in the text attribute `attribute`; the attribute
// is reset before the line end, so it never colours the next line.
void consolePrint(int attribute, const char *format, ...) __attribute__((format(printf, 2, 3)));
