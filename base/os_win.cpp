// The Windows form of the platform layer.
#include "base/os.h"

#include <windows.h>
#include <shellapi.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/names.h"
#include "base/os_win.h"
#include "base/text.h"

// Carries out the platform layer's console, file, folder and path calls with Win32 and the C
// runtime. Callers deal in UTF-8 and the system in UTF-16, so paths go in through widePath and
// found names come back through utf8Path. Where a Win32 call fails and the caller needs a reason,
// errnoOf turns the system error into an errno. A folder handle is an index into Folders, which
// pathInFolder joins with a name afresh at each use. The console's first code page and colour are
// kept in shared variables, set by osStartProcess and osTerminalColour and put back by
// restoreConsole.
std::wstring widePath(const char *utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &w[0], n);
    // The length -1 makes the count include the ending NUL: "ab" gives n = 3, and the string is
    // cut back to 2 so that its size is the text's own.
    w.resize(static_cast<size_t>(n - 1));
    return w;
}

// The reverse of widePath, with the same two calls: one to measure, one to fill. A failed
// conversion gives an empty string, the same as empty input does.
std::string utf8Path(const wchar_t *wide) {
    int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, &s[0], n, nullptr, nullptr);
    s.resize(static_cast<size_t>(n - 1));
    return s;
}

// Several system errors fold into one errno, and one not listed becomes EINVAL. EBUSY matters
// beyond its number: osErrorText has words of its own for it.
int errnoOf(unsigned long error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    default:
        return EINVAL;
    }
}

namespace {

// The folders opened, by handle; CurrentFolder is the empty path.
std::wstring Folders[256];
// Both the number of slots used and the next handle to give out; handles below it are valid.
int FolderCount = 0;

// Zero means there is no code page to put back: standard output was no console at the start, or
// its code page could not be read.
UINT StartCodePage = 0;

HANDLE consoleOut() { return GetStdHandle(STD_OUTPUT_HANDLE); }

// The attribute the console had before the first colour, to go back to.
WORD StartAttribute = 0;
// A flag of its own, because 0 is a possible attribute and cannot stand for "not yet read".
bool HaveStartAttribute = false;

bool isSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

// Each part is put back only if it was saved, so this may be called at any time and more than
// once.
void restoreConsole() {
    if (StartCodePage != 0) SetConsoleOutputCP(StartCodePage);
    if (HaveStartAttribute) SetConsoleTextAttribute(consoleOut(), StartAttribute);
}

// A handle outside the table is treated like CurrentFolder: the name alone is the path, taken from
// the process's current folder.
std::wstring pathInFolder(int folder, const char *name) {
    std::wstring w = widePath(name);
    if (folder == CurrentFolder || folder < 0 || folder >= FolderCount) return w;
    const std::wstring &f = Folders[folder];
    if (f.empty()) return w;
    wchar_t last = f.back();
    // No separator is added after a colon: "C:" with "x" gives "C:x", in the drive's current
    // folder, where "C:\x" would be in its root.
    return last == L'\\' || last == L'/' || last == L':' ? f + w : f + L'\\' + w;
}

namespace {

// Whether the console was made for this program alone and standard input is
// that console: the program was started from Explorer, not from a shell.
bool consoleOfItsOwn() {
    DWORD processes[2], mode;
    // The list counts the processes attached to the console. A shell that started the program is
    // attached too and makes it at least 2; a failure gives 0. GetConsoleMode fails when standard
    // input is a file or a pipe.
    return GetConsoleProcessList(processes, 2) == 1 && GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

// At the end of a program that has a console of its own: the prompt, on the
// console whatever standard output is, then the first key pressed.
void holdConsole() {
    fflush(stdout);
    fflush(stderr);
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    static const wchar_t Prompt[] = L"\r\nPress any key to close this window";
    DWORD done = 0;
    if (out != INVALID_HANDLE_VALUE) {
        WriteConsoleW(out, Prompt, static_cast<DWORD>(wcslen(Prompt)), &done, nullptr);
        CloseHandle(out);
    }
    DWORD mode = 0;
    GetConsoleMode(in, &mode);
    // Line input and echo go off while waiting for the key; the mode read just before is put back
    // at the end.
    SetConsoleMode(in, mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
    INPUT_RECORD record;
    DWORD got = 0;
    // The queue also holds mouse, focus, window size and key release records, so the loop goes on
    // until a key goes down. A failed read ends it as well, so the program cannot hang here.
    while (ReadConsoleInputW(in, &record, 1, &got) && got == 1)
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) break;
    SetConsoleMode(in, mode);
}

}  // namespace

void osStartProcess() {
    // Registered first, so that it runs last, after every other exit handler.
    if (consoleOfItsOwn()) atexit(holdConsole);
    // The bytes go out as the program writes them: no CR added before LF,
    // no Ctrl-Z taken as the end. Diagnostics stay text, for people.
    if (_fileno(stdin) >= 0) _setmode(_fileno(stdin), _O_BINARY);
    // A stream without a descriptor gives a negative number, which _setmode must not be handed.
    if (_fileno(stdout) >= 0) _setmode(_fileno(stdout), _O_BINARY);
    // The tools print UTF-8; a console shows it as such while they run.
    if (osStdoutIsTerminal() && (StartCodePage = GetConsoleOutputCP()) != CP_UTF8) {
        SetConsoleOutputCP(CP_UTF8);
        // Registered only when the code page was really changed.
        atexit(restoreConsole);
    }
}

// Splits the Unicode command line again and gives it as UTF-8 in the form of argv, with a null
// pointer at the end. If that fails, or gives another number of words than argc, the caller's own
// argv is returned unchanged.
char **osArguments(int argc, char **argv) {
    int n = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &n);
    if (wide == nullptr || n != argc) {
        if (wide != nullptr) LocalFree(wide);
        return argv;
    }
    // Never freed: the pointers in args lead into these strings and must last as long as the
    // program uses its arguments.
    static std::string *words = new std::string[static_cast<size_t>(n)];
    char **args = new char *[static_cast<size_t>(n) + 1];
    for (int i = 0; i < n; ++i) {
        words[i] = utf8Path(wide[i]);
        args[i] = &words[i][0];
    }
    args[n] = nullptr;
    LocalFree(wide);
    return args;
}

bool osStdoutIsTerminal() {
    DWORD mode;
    // Only a console has a console mode, so the call fails for a file, a pipe or the NUL device.
    return GetConsoleMode(consoleOut(), &mode) != 0;
}

void osConsoleWrite(const char *text, size_t len) {
    fwrite(text, 1, len, stdout);
    fflush(stdout);
}

void osTerminalClear() {
    fflush(stdout);
    HANDLE out = consoleOut();
    CONSOLE_SCREEN_BUFFER_INFO info;
    // Standard output is not a console: nothing to clear.
    if (!GetConsoleScreenBufferInfo(out, &info)) return;
    // The window's lines, as a screen of its own: what scrolled out of it stays.
    const SMALL_RECT &w = info.srWindow;
    // The width is that of the whole buffer, which may be wider than the window, so no text is
    // left to the side. With a window from row 100 to 129, 30 rows are blanked in the current
    // colours.
    DWORD width = static_cast<DWORD>(info.dwSize.X), done = 0;
    for (SHORT row = w.Top; row <= w.Bottom; ++row) {
        COORD start = {0, row};
        FillConsoleOutputCharacterW(out, L' ', width, start, &done);
        FillConsoleOutputAttribute(out, info.wAttributes, width, start, &done);
    }
    COORD home = {w.Left, w.Top};
    SetConsoleCursorPosition(out, home);
}

void osTerminalWrite(const char *text, size_t len) {
    // Text still in the stdio buffer must come out first, since WriteConsoleW goes around that
    // buffer and would overtake it.
    fflush(stdout);
    if (len == 0) return;
    // The console takes Unicode: the UTF-8 text the console module made of
    // the sheet's DOS text goes to it as UTF-16.
    int n = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(len), nullptr, 0);
    std::wstring shown(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(len), &shown[0], n);
    DWORD done = 0;
    // Where the text cannot be converted, or standard output is not a console, the bytes go out
    // unchanged through stdio.
    if (n <= 0 || !WriteConsoleW(consoleOut(), shown.data(), static_cast<DWORD>(n), &done, nullptr))
        fwrite(text, 1, len, stdout);
}

void osTerminalColour(int attribute) {
    // Buffered text is written before the change, or it would appear in the new colour.
    fflush(stdout);
    HANDLE out = consoleOut();
    // Read only until it succeeds once: a later reading would take a colour set here for the one
    // to go back to.
    if (!HaveStartAttribute) {
        CONSOLE_SCREEN_BUFFER_INFO info;
        if (GetConsoleScreenBufferInfo(out, &info)) StartAttribute = info.wAttributes, HaveStartAttribute = true;
    }
    // The colour byte is the console's attribute: foreground in the low four
    // bits, background in the next three; the blink bit has no place there.
    SetConsoleTextAttribute(out, static_cast<WORD>(attribute & 0x7F));
}

void osTerminalColourEnd() {
    fflush(stdout);
    if (HaveStartAttribute) SetConsoleTextAttribute(consoleOut(), StartAttribute);
}

// Gives a descriptor, or -1 with errno set. The size is -1 when what was opened is not a regular
// file or its status cannot be read, so callers must not take it as a length unchecked.
int osOpenRead(const char *path, long long *size) {
    std::string folder;
    if (isDeviceName(osSplitPath(path, &folder))) {
        errno = ENODEV;
        return -1;
    }
    std::wstring w = widePath(path);
    DWORD attributes = GetFileAttributesW(w.c_str());
    // Folders are caught here because _wopen would report one as EACCES. A path whose attributes
    // cannot be read goes on to _wopen, which sets the errno.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        errno = EISDIR;
        return -1;
    }
    int fd = _wopen(w.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) return -1;
    struct _stati64 st;
    *size = _fstati64(fd, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG ? static_cast<long long>(st.st_size) : -1;
    return fd;
}

// On -1 a non-null `*kind` says what the entry is instead of a file; with a null one, errno holds
// the reason.
int osOpenEntry(const char *path, long long *size, const char **kind) {
    *kind = nullptr;
    if (osFileKind(path, kind) != 0 || *kind != nullptr) return -1;
    int fd = osOpenRead(path, size);
    if (fd < 0) return -1;
    // What was opened, whatever the name showed: a device or a pipe is
    // refused as the listing would have refused it.
    if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) != FILE_TYPE_DISK) {
        _close(fd);
        *kind = "a device";
        return -1;
    }
    return fd;
}

long osRead(int fd, void *buf, size_t len) {
    // The count is capped because _read returns an int. A longer request is only partly met, so
    // callers must go by the number returned; osWrite does the same.
    return _read(fd, buf, static_cast<unsigned>(len < INT_MAX ? len : INT_MAX));
}

long osWrite(int fd, const void *buf, size_t len) {
    return _write(fd, buf, static_cast<unsigned>(len < INT_MAX ? len : INT_MAX));
}

int osClose(int fd) { return _close(fd); }

// Keeps the path, not an open system handle. A relative path is therefore resolved again at each
// use and follows a change of the current folder.
int osOpenFolder(const char *path) {
    std::wstring w = widePath(path);
    DWORD attributes = GetFileAttributesW(w.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        errno = errnoOf(GetLastError());
        return -1;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        errno = ENOTDIR;
        return -1;
    }
    // Slots are not given back by osCloseFolder, so 256 successful opens are the limit for the
    // whole process.
    if (FolderCount == static_cast<int>(sizeof Folders / sizeof Folders[0])) {
        errno = EMFILE;
        return -1;
    }
    Folders[FolderCount] = w;
    return FolderCount++;
}

void osCloseFolder(int) {}

// Links and other reparse points count as Other, even when they lead to a regular file. Any
// failure to read the attributes gives Missing.
EntryKind osEntryKind(int folder, const char *name) {
    DWORD attributes = GetFileAttributesW(pathInFolder(folder, name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::Missing;
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0
               ? EntryKind::Other
               : EntryKind::Regular;
}

bool osIsFolder(const char *path) {
    DWORD attributes = GetFileAttributesW(widePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Appends to `entries` without clearing it, in the order the system gives. The suffix is compared
// without regard to case.
int osListFolder(const char *path, const char *suffix, std::vector<FolderEntry> *entries) {
    std::wstring pattern = widePath(path);
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/' && pattern.back() != L':') pattern += L'\\';
    // Every name, tested here: a pattern "*.mep" would also match the short
    // 8.3 names of longer endings.
    pattern += L'*';
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        // An ordinary folder always matches with its "." entry, but a drive's root has none, so an
        // empty root ends here and is no error. A folder that does not exist gives
        // ERROR_PATH_NOT_FOUND instead.
        if (error == ERROR_FILE_NOT_FOUND) return 0;
        errno = errnoOf(error);
        return -1;
    }
    const size_t n = strlen(suffix);
    do {
        std::string name = utf8Path(found.cFileName);
        // The attributes osFileKind would ask for, of the entry itself.
        bool regular = (found.dwFileAttributes &
                        (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
        // The size test keeps the pointer inside the name: for "A.MEP" and ".mep" the comparison
        // starts at 5 - 4 = 1.
        if (name.size() >= n && _stricmp(name.c_str() + name.size() - n, suffix) == 0) entries->push_back({name, regular});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return 0;
}

// Gives 0 with a null `*kind` for anything neither folder nor device. On failure `*kind` is left
// untouched, which is why osOpenEntry clears it first.
int osFileKind(const char *path, const char **kind) {
    DWORD attributes = GetFileAttributesW(widePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        errno = errnoOf(GetLastError());
        return -1;
    }
    *kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? "a folder"
            : (attributes & FILE_ATTRIBUTE_DEVICE) != 0  ? "a device"
                                                         : nullptr;
    return 0;
}

// The result points into `path` and lives only as long as it does. "C:\a\b" gives "b" in "C:\a",
// "C:\b" gives "b" in "C:\", and "b" alone gives the folder ".".
const char *osSplitPath(const char *path, std::string *folder) {
    const char *name = path;
    for (const char *p = path; *p != 0; ++p)
        if (isSeparator(*p)) name = p + 1;
    // "C:name" is the name in drive C's current folder.
    bool drive = ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':';
    if (name == path && drive) name = path + 2;
    if (name == path) {
        *folder = ".";
    } else if (name == path + 1 || (drive && name <= path + 3)) {
        *folder = std::string(path, name);  // the root, "C:\" or "C:"
    } else {
        *folder = std::string(path, name - 1);
    }
    return name;
}

// Compares what the paths lead to, following links, so two spellings or two hard links of one file
// are the same. False also when either cannot be opened.
bool osSameFile(const char *a, const char *b) {
    BY_HANDLE_FILE_INFORMATION info[2];
    const char *paths[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        // Access 0 asks for the file's information only, and full sharing avoids disturbing other
        // users of it. Without FILE_FLAG_BACKUP_SEMANTICS a folder could not be opened.
        HANDLE h = CreateFileW(widePath(paths[i]).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        BOOL ok = GetFileInformationByHandle(h, &info[i]);
        CloseHandle(h);
        if (!ok) return false;
    }
    // A file index is unique only within its volume, hence the serial number too.
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

// Null means the code may name a file. Otherwise the text stands in a static buffer that the next
// refusal overwrites.
const char *osRefusedCode(const char *code) {
    static char why[128];
    // A folder or a drive in the name would put the file elsewhere.
    for (const char *p = code; *p != 0; ++p) {
        if (*p == '/' || *p == '\\' || *p == ':') {
            snprintf(why, sizeof why, "holds '%c'; no file written outside the output directory", *p);
            return why;
        }
    }
    const char *fault = windowsCodeFault(code);
    if (fault == nullptr) return nullptr;
    snprintf(why, sizeof why, "%s; no file written", fault);
    return why;
}

const char *osForeignCode(const char *) { return nullptr; }

std::string osCodeFileName(const char *code, const char *suffix) {
    return dosText(code, strlen(code)) + suffix;
}

// Names that differ only in case get the same key, so "a.mec" and "A.MEC" meet. The invariant
// locale keeps the result independent of the user's language. A name that cannot be converted is
// its own key.
std::string osNameKey(const std::string &name) {
    // The system's own upper case, the one its file names are compared by.
    std::wstring wide = widePath(name.c_str());
    if (wide.empty()) return name;
    int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.c_str(), static_cast<int>(wide.size()), nullptr,
                          0, nullptr, nullptr, 0);
    if (n <= 0) return name;
    // The source length was given without the NUL, so n counts none and nothing is cut off, unlike
    // in widePath.
    std::wstring upper(static_cast<size_t>(n), L'\0');
    LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.c_str(), static_cast<int>(wide.size()), &upper[0], n,
                  nullptr, nullptr, 0);
    return utf8Path(upper.c_str());
}

void osLookAtEntry(int folder, const char *name, EntryLook *look) {
    *look = {};
    // Only these two fields are filled; the others keep the cleared values.
    look->exists = osEntryIdentity(folder, name, &look->identity);
}

bool osEntryIdentity(int folder, const char *name, FileIdentity *identity) {
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, not its target, unlike osSameFile.
    HANDLE h = CreateFileW(pathInFolder(folder, name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    BOOL ok = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (!ok) return false;
    *identity = {info.dwVolumeSerialNumber,
                 (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return true;
}

// "C:" is joined without a separator, to match what osSplitPath gives for "C:name".
std::string osJoinPath(const std::string &folder, const std::string &name) {
    bool ended = !folder.empty() && (isSeparator(folder.back()) || (folder.size() == 2 && folder[1] == ':'));
    return ended ? folder + name : folder + '\\' + name;
}

// On a console, text is gathered in a temporary file and shown by osConsoleTextEnd, which must be
// given the stream returned here. If no such file can be had, stdout itself serves.
FILE *osConsoleTextBegin() {
    if (!osStdoutIsTerminal()) return stdout;
    wchar_t folder[MAX_PATH + 1], name[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, folder);
    if (n == 0 || n > MAX_PATH || GetTempFileNameW(folder, L"mep", 0, name) == 0) return stdout;
    // Kept in memory where it can be, removed when closed.
    FILE *out = _wfopen(name, L"w+bTD");
    // GetTempFileNameW has already created the file, so it must be removed when it cannot be
    // opened.
    if (out == nullptr) DeleteFileW(name);
    return out != nullptr ? out : stdout;
}

void osConsoleTextEnd(FILE *out) {
    if (out == stdout) return;
    std::string text;
    char chunk[4096];
    size_t got;
    rewind(out);
    while ((got = fread(chunk, 1, sizeof chunk, out)) > 0) text.append(chunk, got);
    fclose(out);
    fflush(stdout);
    // Converted in one go, since a character's UTF-8 bytes may lie across two chunks.
    std::wstring shown = widePath(text.c_str());
    const wchar_t *at = shown.data();
    size_t left = shown.size();
    while (left > 0) {
        // Long text goes in pieces: 40000 units as 16384, 16384 and 7232. The loop advances by
        // what was really written.
        DWORD done = 0, part = static_cast<DWORD>(left < 16384 ? left : 16384);
        if (!WriteConsoleW(consoleOut(), at, part, &done, nullptr) || done == 0) {
            fwrite(text.data(), 1, text.size(), stdout);  // not a console after all
            return;
        }
        at += done;
        left -= done;
    }
}

// errnoOf gives EBUSY for sharing and lock violations, so these words fit better than the C
// library's.
const char *osErrorText(int err) { return err == EBUSY ? "in use by another program" : strerror(err); }

char **osEnvironment() { return _environ; }
