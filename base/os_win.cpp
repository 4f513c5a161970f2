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

#include "base/os_win.h"
#include "base/text.h"

std::wstring widePath(const char *utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &w[0], n);
    w.resize(static_cast<size_t>(n - 1));
    return w;
}

std::string utf8Path(const wchar_t *wide) {
    int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, &s[0], n, nullptr, nullptr);
    s.resize(static_cast<size_t>(n - 1));
    return s;
}

int errnoOf(unsigned long error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return EACCES;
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
int FolderCount = 0;

UINT StartCodePage = 0;

HANDLE consoleOut() { return GetStdHandle(STD_OUTPUT_HANDLE); }

// The attribute the console had before the first colour, to go back to.
WORD StartAttribute = 0;
bool HaveStartAttribute = false;

bool isSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

void restoreConsole() {
    if (StartCodePage != 0) SetConsoleOutputCP(StartCodePage);
    if (HaveStartAttribute) SetConsoleTextAttribute(consoleOut(), StartAttribute);
}

std::wstring pathInFolder(int folder, const char *name) {
    std::wstring w = widePath(name);
    if (folder == CurrentFolder || folder < 0 || folder >= FolderCount) return w;
    const std::wstring &f = Folders[folder];
    if (f.empty()) return w;
    wchar_t last = f.back();
    return last == L'\\' || last == L'/' || last == L':' ? f + w : f + L'\\' + w;
}

void osStartProcess() {
    // The bytes go out as the program writes them: no CR added before LF,
    // no Ctrl-Z taken as the end. Diagnostics stay text, for people.
    if (_fileno(stdin) >= 0) _setmode(_fileno(stdin), _O_BINARY);
    if (_fileno(stdout) >= 0) _setmode(_fileno(stdout), _O_BINARY);
    // The tools print UTF-8; a console shows it as such while they run.
    if (osStdoutIsTerminal() && (StartCodePage = GetConsoleOutputCP()) != CP_UTF8) {
        SetConsoleOutputCP(CP_UTF8);
        atexit(restoreConsole);
    }
}

char **osArguments(int argc, char **argv) {
    int n = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &n);
    if (wide == nullptr || n != argc) {
        if (wide != nullptr) LocalFree(wide);
        return argv;
    }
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
    if (!GetConsoleScreenBufferInfo(out, &info)) return;
    DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y), done = 0;
    COORD home = {0, 0};
    FillConsoleOutputCharacterW(out, L' ', cells, home, &done);
    FillConsoleOutputAttribute(out, info.wAttributes, cells, home, &done);
    SetConsoleCursorPosition(out, home);
}

void osTerminalWrite(const char *text, size_t len) {
    fflush(stdout);
    if (len == 0) return;
    // The console takes Unicode: the UTF-8 text the console module made of
    // the sheet's DOS text goes to it as UTF-16.
    int n = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(len), nullptr, 0);
    std::wstring shown(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(len), &shown[0], n);
    DWORD done = 0;
    if (n <= 0 || !WriteConsoleW(consoleOut(), shown.data(), static_cast<DWORD>(n), &done, nullptr))
        fwrite(text, 1, len, stdout);
}

void osTerminalColour(int attribute) {
    fflush(stdout);
    HANDLE out = consoleOut();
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

int osOpenRead(const char *path, long long *size) {
    std::wstring w = widePath(path);
    DWORD attributes = GetFileAttributesW(w.c_str());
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
    return _read(fd, buf, static_cast<unsigned>(len < INT_MAX ? len : INT_MAX));
}

void osClose(int fd) { _close(fd); }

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
    if (FolderCount == static_cast<int>(sizeof Folders / sizeof Folders[0])) {
        errno = EMFILE;
        return -1;
    }
    Folders[FolderCount] = w;
    return FolderCount++;
}

void osCloseFolder(int) {}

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

int osListFolder(const char *path, const char *suffix, std::vector<std::string> *names) {
    std::wstring pattern = widePath(path);
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/' && pattern.back() != L':') pattern += L'\\';
    // Every name, tested here: a pattern "*.mep" would also match the short
    // 8.3 names of longer endings.
    pattern += L'*';
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) return 0;
        errno = errnoOf(error);
        return -1;
    }
    const size_t n = strlen(suffix);
    do {
        std::string name = utf8Path(found.cFileName);
        if (name.size() >= n && _stricmp(name.c_str() + name.size() - n, suffix) == 0) names->push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return 0;
}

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

bool osSameFile(const char *a, const char *b) {
    BY_HANDLE_FILE_INFORMATION info[2];
    const char *paths[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        HANDLE h = CreateFileW(widePath(paths[i]).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        BOOL ok = GetFileInformationByHandle(h, &info[i]);
        CloseHandle(h);
        if (!ok) return false;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

const char *osRefusedCode(const char *code) {
    static char why[96];
    size_t len = strlen(code);
    for (size_t i = 0; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(code[i]);
        if (c == '/' || c == '\\' || c == ':') {
            snprintf(why, sizeof why, "holds '%c'; no file written outside the output directory", c);
            return why;
        }
        if (c < 32 || c == 127) return "holds a control byte, which no Windows file name may hold; no file written";
        if (strchr("*?\"<>|", c) != nullptr) {
            snprintf(why, sizeof why, "holds '%c', which no Windows file name may hold; no file written", c);
            return why;
        }
    }
    // The file is <Code>.mec; Windows drops a dot or a blank at the end of a
    // name's part, so "AB." would name the file "AB..mec" as another.
    if (len > 0 && code[len - 1] == '.') return "ends in a dot, which Windows drops from a name; no file written";
    if (len > 0 && code[len - 1] == ' ') return "ends in a blank, which Windows drops from a name; no file written";
    // The devices are the name before any dot, in any letter case, blanks
    // at its end ignored: "con", "NUL.x" and "COM1 " all name a device.
    static const char *const Devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    size_t stem = strcspn(code, ".");
    while (stem > 0 && code[stem - 1] == ' ') --stem;
    char upper[8] = {};
    if (stem < sizeof upper) {
        for (size_t i = 0; i < stem; ++i) upper[i] = static_cast<char>(code[i] >= 'a' && code[i] <= 'z' ? code[i] - 32 : code[i]);
        // Windows takes the superscript digits too: byte 0xFD is "²".
        bool device = stem == 4 && (memcmp(upper, "COM", 3) == 0 || memcmp(upper, "LPT", 3) == 0) &&
                      ((upper[3] >= '1' && upper[3] <= '9') || upper[3] == '\xFD');
        for (const char *d : Devices) device = device || strcmp(upper, d) == 0;
        if (device) {
            snprintf(why, sizeof why, "names the Windows device %s; no file written", upper);
            return why;
        }
    }
    return nullptr;
}

std::string osCodeFileName(const char *code, const char *suffix) {
    return dosText(code, strlen(code)) + suffix;
}

char **osEnvironment() { return _environ; }
