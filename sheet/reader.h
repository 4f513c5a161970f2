// The design sheet as a stream of lines: the sheet is a DOS text file, so the
// reader drops every carriage return and treats Ctrl-Z as the end of the input.
// It reads through its own buffer, so a sheet of any size costs one pass.
#pragma once

#include <cstddef>

struct SheetStream {
    int fd;                     // -1 for a sheet in memory
    const char *name;           // the sheet's file name, for warnings
    long line;                  // number of the sheet line the next read takes, from 1
    int error;                  // errno of a failed read, else 0
    bool ended;                 // end of file, Ctrl-Z or a read error reached
    // What the input was like, for the run's report on the sheet:
    long lastLine;              // the last line holding input (a byte or its line end); 0 when none does
    long ctrlZLine;             // the line where a Ctrl-Z ended the input, or 0
    bool afterCtrlZ;            // bytes follow that Ctrl-Z
    bool nulAfterCtrlZ;         // a NUL byte among them
    long nulLine;               // the first line seen to hold a NUL byte before any Ctrl-Z, or 0
    bool cutHeldText;           // the line read last was cut where more than blanks followed
    const unsigned char *cutAt; // while a line is read: where its text was cut in the current run
    size_t headLen;             // the input's first bytes, as they are
    unsigned char head[16];
    const unsigned char *data;  // buf, or the sheet's bytes in memory
    size_t pos, len;            // unread bytes are data[pos .. len-1]
    unsigned char buf[1 << 16];
};

// Opens the sheet `path` for reading only. Returns 0, or 1 with errno set;
// a directory is refused with EISDIR.
int openSheet(SheetStream *in, const char *path);

// Opens a sheet a folder listing gave, never waiting on it: returns 0, or 1
// with `kind` telling what it is when it is no regular file ("a FIFO"), else
// with errno set.
int openSheetEntry(SheetStream *in, const char *path, const char **kind);

// Reads the sheet from `len` bytes in memory instead, named `name` in
// warnings; the same rules apply to them as to a file's bytes.
void openSheetBytes(SheetStream *in, const char *name, const unsigned char *bytes, size_t len);

// Closes the sheet; its read error, if any, stays in `in->error`.
void closeSheet(SheetStream *in);

// Reads the next sheet line into `String`, which holds `size` characters with
// the terminator. The line end is not stored. A longer line keeps its first
// size - 1 characters, and a NUL byte ends the text where it stands; in both
// cases the rest of the line is skipped and a warning names the sheet line.
// At the end of the input every read stores an empty text. Returns the length
// of the stored text plus one. On the way it notes what the input was like
// (the fields after `ended`): a NUL byte is seen in each line up to where its
// text is cut, and among the bytes that follow a Ctrl-Z (from a file, the
// first buffer of them), and whether the part of a long line that was cut
// holds more than blanks and carriage returns (`cutHeldText`).
// The common line is taken inline (sheet/plain_line.h, which reads the
// stream above); every other goes readAnyLine, the general path, from its
// start.
int readAnyLine(char *String, int room, SheetStream *in);

#include "sheet/plain_line.h"

inline int readString(char *String, int size, SheetStream *ReadFile) {
    const int room = size - 1;
    if (int taken = sheetline::plainLine(ReadFile, String, static_cast<size_t>(room))) return taken;
    return readAnyLine(String, room, ReadFile);
}
