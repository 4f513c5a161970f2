// The console of a run: standard output, cleared once at the start and able
// to show a line in a text attribute (a colour byte: low four bits foreground,
// bits 4-6 background, bit 7 blink). Screen clearing and colour are shown only
// on a terminal; otherwise not one escape byte is added. Companion programs
// that convert in-process silence the run's lines altogether. The diagnostics
// on standard error live here too, below every subsystem that reports.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

// A piece of a line for people: the program's own text or the bytes of a
// file's texts (DOS text), or a file name as the caller gave it, which a
// front end may show in its own encoding. A line is its pieces in order.
struct LinePiece {
    std::string text;
    bool name;
};
using PieceLine = std::vector<LinePiece>;

// The line's bytes, as standard output or standard error carries them.
std::string joinPieces(const PieceLine &line);

// A file name inside a line, to be kept apart from the text around it.
struct FileName {
    const char *text;
};

// Appends a piece: a name, a text, or a number in decimal. A text joins the
// text piece before it.
void addPiece(PieceLine *line, FileName name);
void addPiece(PieceLine *line, const char *text);
void addPiece(PieceLine *line, const std::string &text);
template <class Number, class = std::enable_if_t<std::is_integral<Number>::value>>
void addPiece(PieceLine *line, Number n) {
    addPiece(line, std::to_string(n));
}

enum class ConsoleMode { Plain, Terminal, Silent, Captured };

// Chooses how the run's lines are shown; Plain until called.
void consoleOpen(ConsoleMode mode);

// How the run's lines are shown now, to put it back after a quiet spell.
ConsoleMode consoleMode();

// Whether the run's lines are shown at all (not in mode Silent): a line that
// goes nowhere need not be made.
bool consoleShows();

// Where a front end that is not a terminal takes the run's lines and the
// diagnostics: `line` receives each printed piece as it would have reached
// standard output, with its text attribute or -1 for none; `report`
// receives each diagnostic line as it would have reached standard error,
// without its line feed, in its pieces: the file names it holds apart from
// its text (each piece shown as messageText shows it). Either may be null,
// which drops what it would get.
struct ConsoleSink {
    void (*line)(void *context, int attribute, const char *text, size_t len);
    void (*report)(void *context, const PieceLine &line);
    void *context;
};

// Hands the run's lines (in mode Captured) and every diagnostic to `sink`
// until called again with nullptr, which puts the standard streams back.
void consoleCapture(const ConsoleSink *sink);

// The console as a run found it: its mode and the sink it printed into.
struct ConsoleState {
    ConsoleMode mode;
    const ConsoleSink *sink;
};

// Points the run's lines and diagnostics at `sink` (nullptr: the standard
// streams) in mode `mode`, for a run that prints into something else for a
// while, and gives what it replaced, for consoleRestore to put back: the
// caller's mode and sink both, so whatever the caller was printing into
// takes its lines again.
ConsoleState consoleDivert(ConsoleMode mode, const ConsoleSink *sink);
void consoleRestore(const ConsoleState &state);

// Clears the screen and puts the cursor at its top, on a terminal only.
void consoleClear();

// Prints one of the run's formatted lines, without any attribute. On a
// terminal the line is DOS text, as the sheet's texts in it are: bytes from
// 128 on are shown as their code page 437 characters (as \xNN where the
// terminal does not read UTF-8, see shownAsUtf8), and control bytes visibly,
// ESC as "^[", so a sheet cannot steer the terminal; line feeds, and carriage
// returns before them, stay what they are.
void consoleLine(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Prints `len` bytes of DOS text as they are, or on a terminal as
// consoleLine shows a line.
void consoleWrite(const char *text, size_t len);

// Prints a formatted line in the text attribute `attribute`; the attribute is
// reset before the line end, so it never colours the next line. Control bytes
// are shown as consoleLine shows them.
void consolePrint(int attribute, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// Prints `len` bytes of whole lines, each ended by a line feed, in the text
// attribute `attribute`, as consolePrint prints each of them in turn.
void consolePrintLines(int attribute, const char *text, size_t len);

// The program named in diagnostics; "mep2mec" unless a companion sets it.
extern const char *ProgramName;

// Prints "<program>: <message>\n" on standard error: warnings and the one
// line that explains a failure. The message stays one line: control
// characters are shown as \xNN, and a message longer than MaxMessage bytes
// loses its middle (where a long name stands), never its start or its reason
// at the end.
void report(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
constexpr size_t MaxMessage = 400;

// The same for a message in pieces, whose file names a sink receives apart:
// reportOf("cannot read '", FileName{path}, "': ", strerror(errno)).
void reportLine(const PieceLine &message);
template <class... Parts>
void reportOf(const Parts &...parts) {
    PieceLine message;
    (addPiece(&message, parts), ...);
    reportLine(message);
}

// `text` as a message shows it: control characters as \xNN, the middle of
// an overlong text replaced by "...". For names printed on standard output as
// one line each. The control characters are bytes 0 to 31 and 127, and the
// C1 controls as the terminal would read them (see shownAsUtf8): in UTF-8 the
// code points U+0080 to U+009F (each byte of the sequence shown) and bytes
// 0x80 to 0x9F that stand in no valid sequence; in an 8-bit character set
// every byte 0x80 to 0x9F. Other text, a file name in UTF-8 too, stays as it is.
std::string messageText(const char *text, size_t maxLen = MaxMessage);

// Whether messageText shows the C1 controls as \xNN, as a terminal needs
// (the default). A front end that shows its lines in a document rather than
// on a terminal, reading every byte of them as a DOS character, turns it off.
void messageEscapesC1(bool on);
