// What differs between operating systems, in one place: start-up, the
// console, reading files, folders and their listing, file identity and the
// names a design code may give. base/os_posix.cpp holds the POSIX form,
// base/os_win.cpp the Windows one; the durable replace has its two forms in
// base/replace.cpp and base/replace_win.cpp. No other file of the project
// includes a system header of either.
//
// Paths are char strings: on POSIX the bytes the system takes, on Windows
// UTF-8 (arguments and folder listings come as UTF-16 and are turned into
// UTF-8; every path goes back to UTF-16 for the system).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// The process's environment, "NAME=value" entries up to a null one, as the C
// library keeps it (what getenv reads).
char **osEnvironment();

// Makes the process safe to run in any surroundings (see startProgram in
// base/program.h): on POSIX descriptors 0, 1 and 2 made open and SIGPIPE and
// SIGXFSZ ignored; on Windows standard input and output in binary mode, so
// redirected output holds exactly the bytes written, and a console shown
// UTF-8 while the program runs.
//
// On Windows too, a program whose console was made for it alone (started
// from Explorer: no other process shares the console) and whose standard
// input is that console ends by saying "Press any key to close this window"
// on the console and waiting for a key, so that its lines can be read
// before the window closes; a program that shares its console, or whose
// input comes from elsewhere, never waits.
void osStartProcess();

// The command line as UTF-8 words on Windows (taken as UTF-16, so any name
// reaches the program); on POSIX `argv` as it is.
char **osArguments(int argc, char **argv);

// Whether standard output is a terminal or console, where the run's lines
// are shown cleared and in colour.
bool osStdoutIsTerminal();

// The terminal or console of standard output: clear it, show text (UTF-8
// when the terminal reads it, see shownAsUtf8 in base/text.h; a Windows
// console is given it as UTF-16), set and end a text attribute (low four
// bits foreground, bits 4-6 background, bit 7 blink).
// Standard output's part of the run's lines where it is no terminal: on
// POSIX into its buffer; on Windows written at once, as the C library's
// printf writes a line there (so a run's lines leave it as it makes them).
void osConsoleWrite(const char *text, size_t len);

// osTerminalClear clears what the terminal shows: on a Windows console its
// window, the lines scrolled out of it kept.
void osTerminalClear();
void osTerminalWrite(const char *text, size_t len);
void osTerminalColour(int attribute);
void osTerminalColourEnd();

// Where a companion prints its text (UTF-8) on standard output: standard
// output itself, or on a Windows console a file of its own, whose text
// osConsoleTextEnd then shows on the console as Unicode (the C library would
// hand the console a character's bytes one at a time).
FILE *osConsoleTextBegin();
void osConsoleTextEnd(FILE *out);

// The text of an error number for a message, as strerror gives it; on
// Windows EBUSY stands for a file another program holds open ("in use by
// another program").
const char *osErrorText(int err);

// Opens a file for reading: a descriptor, or -1 with errno set; a folder is
// refused with EISDIR, and on Windows a name that is a device (NUL.mep is the
// device NUL) with ENODEV. `size` gets the size of a regular file, or -1 for a
// stream or a device, which tell none.
int osOpenRead(const char *path, long long *size);
// Opens a file a folder listing gave, as osOpenRead does, but without
// waiting on it or taking it as a terminal, so that an entry put there after
// the listing (a FIFO, a link to a device) holds nothing up: a descriptor of
// a regular file, `size` its size; for anything else -1 with `kind` set to
// what it is ("a FIFO", "a folder"); -1 with errno set and `kind` null when
// it cannot be opened.
int osOpenEntry(const char *path, long long *size, const char **kind);
// Reads up to `len` bytes: the count, 0 at the end, -1 with errno set.
long osRead(int fd, void *buf, size_t len);
// Writes up to `len` bytes: the count written, or -1 with errno set.
long osWrite(int fd, const void *buf, size_t len);
// Closes `fd`: 0, or -1 with errno set (a file system may say only there
// that a write failed).
int osClose(int fd);

// A folder to write in: CurrentFolder, or a handle from osOpenFolder.
constexpr int CurrentFolder = -100;
// Opens the folder `path`: a handle, or -1 with errno set (ENOTDIR for a
// file that is no folder).
int osOpenFolder(const char *path);
void osCloseFolder(int folder);

// What stands under `name` in `folder`, a link not followed.
enum class EntryKind { Missing, Regular, Other };
EntryKind osEntryKind(int folder, const char *name);

// Whether `path` names a folder (a link to one counts).
bool osIsFolder(const char *path);

// An entry of a folder's listing: its name, and whether the listing itself
// tells that it is a regular file (not a link to one), so that no look at
// the entry is needed to know it; false where the listing tells nothing.
struct FolderEntry {
    std::string name;
    bool regular;
};

// The entries directly in the folder `path` whose names end in `suffix` in
// any letter case (every entry for ""), in no particular order. Returns 0,
// or -1 with errno set.
int osListFolder(const char *path, const char *suffix, std::vector<FolderEntry> *entries);

// What `path` is, a link followed: 0 with `kind` null for a regular file, or
// what it is for a message that refuses it ("a FIFO", "a folder"); -1 with
// errno set when it cannot be told.
int osFileKind(const char *path, const char **kind);

// The folder of `path` (".", or "/" for a name in the root) into `folder`,
// and gives the file name that follows it: after the last '/', on Windows
// also '\' or a drive's ':'.
const char *osSplitPath(const char *path, std::string *folder);

// The path of `name` in the folder `folder` as the system writes it: joined
// by '/' on POSIX and by '\\' on Windows, unless `folder` already ends in a
// separator (on Windows also a drive's ':', "C:"). For a name "" the folder
// as the start of such paths.
std::string osJoinPath(const std::string &folder, const std::string &name);

// Whether the two paths name the same existing file.
bool osSameFile(const char *a, const char *b);

// Why the design code `code` can name no file here, as the end of a message
// after "design code '<code>' ", or nullptr when it can: on POSIX a code
// holding '/'; on Windows also '\', ':', '*', '?', '"', '<', '>', '|' or a
// control byte, a code ending in a dot or a blank, and device names.
const char *osRefusedCode(const char *code);

// Why the file of the design code `code`, which this system takes, cannot
// be copied to Windows (see windowsCodeFault in base/names.h), or nullptr: on
// POSIX a code such as "CON", "A:B" or "AB."; on Windows never, as
// osRefusedCode refuses those.
const char *osForeignCode(const char *code);

// The file name of `code` followed by `suffix`: the code's bytes on POSIX;
// on Windows the code page 437 characters they are, as UTF-8.
std::string osCodeFileName(const char *code, const char *suffix);

// The form of the file name `name` (a name in a folder, no path) under which
// the system finds the file: on Windows, whose names know no letter case,
// its letters in upper case as the system compares them ("é" and "É" alike);
// on POSIX the name itself. Two names of one key name the same file.
std::string osNameKey(const std::string &name);

// Who an entry of a folder is on its file system: its device and file
// number, a link not followed. Gives false when `name` is missing in
// `folder` or cannot be asked of.
struct FileIdentity {
    unsigned long long device, file;
};
bool osEntryIdentity(int folder, const char *name, FileIdentity *identity);

// One look at what stands under `name` in `folder`, a link not followed,
// for a caller that asks who the file is before it replaces it: the replace
// takes this look instead of making its own (beginReplace in
// base/replace.h). `exists` false where `name` is missing or cannot be
// asked of; `mode` and `owner` are the POSIX status's (0 on Windows).
struct EntryLook {
    bool exists;
    FileIdentity identity;
    unsigned mode, owner;
};
void osLookAtEntry(int folder, const char *name, EntryLook *look);
