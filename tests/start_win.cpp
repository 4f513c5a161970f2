// start_win: the surroundings a Windows user gives a program, for the tests
// under Wine.
//   start_win hold FILE PROGRAM.exe ARG...
//       runs the program with FILE held open by this one, shared with no
//       other program (as an editor or the game holds a file it has open);
//       the program's status is this one's
//   start_win window PROGRAM.exe ARG...
//       runs the program on a console whose buffer holds 300 lines, of which
//       the window shows lines 200 to 220; before the run line 0 and line
//       199 (scrolled out of the window) say MARKER and line 210 (in the
//       window) STALE. Prints the three lines as they are after the run,
//       one a line, on standard error
//   start_win resources PROGRAM.exe
//       prints the program's version strings (ProductName, ProductVersion,
//       FileVersion, FileDescription, LegalCopyright, OriginalFilename), one
//       "NAME=VALUE" a line, then its application manifest
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const wchar_t *w, int len = -1) {
    int n = WideCharToMultiByte(CP_UTF8, 0, w, len, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w, len, &s[0], n, nullptr, nullptr);
    if (len < 0 && !s.empty()) s.pop_back();
    return s;
}

// Runs the command line of argv[from] on, each word quoted; gives its status.
int runProgram(int argc, wchar_t **argv, int from) {
    std::wstring command;
    for (int i = from; i < argc; ++i) command += (i > from ? L" \"" : L"\"") + std::wstring(argv[i]) + L"\"";
    STARTUPINFOW start = {};
    start.cb = sizeof start;
    PROCESS_INFORMATION run;
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &run)) {
        fprintf(stderr, "cannot start %s: error %lu\n", utf8(argv[from]).c_str(), GetLastError());
        return 125;
    }
    WaitForSingleObject(run.hProcess, INFINITE);
    DWORD status = 125;
    GetExitCodeProcess(run.hProcess, &status);
    CloseHandle(run.hProcess);
    CloseHandle(run.hThread);
    return static_cast<int>(status);
}

std::string lineAt(HANDLE out, SHORT row, SHORT width) {
    std::wstring text(static_cast<size_t>(width), L' ');
    DWORD got = 0;
    COORD at = {0, row};
    ReadConsoleOutputCharacterW(out, &text[0], static_cast<DWORD>(width), at, &got);
    text.resize(got);
    while (!text.empty() && text.back() == L' ') text.pop_back();
    return utf8(text.c_str(), static_cast<int>(text.size()));
}

int window(int argc, wchar_t **argv) {
    HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (out == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(out, &info)) {
        fprintf(stderr, "no console\n");
        return 125;
    }
    SHORT width = info.dwSize.X;
    COORD size = {width, 300};
    SMALL_RECT shown = {0, 200, static_cast<SHORT>(width - 1), 220};
    if (!SetConsoleScreenBufferSize(out, size) || !SetConsoleWindowInfo(out, TRUE, &shown)) {
        fprintf(stderr, "cannot shape the console: error %lu\n", GetLastError());
        return 125;
    }
    DWORD done = 0;
    const struct {
        SHORT row;
        const wchar_t *text;
    } marks[] = {{0, L"MARKER"}, {199, L"MARKER"}, {210, L"STALE"}};
    for (const auto &m : marks) WriteConsoleOutputCharacterW(out, m.text, static_cast<DWORD>(wcslen(m.text)), {0, m.row}, &done);
    SetConsoleCursorPosition(out, {0, 200});
    int status = runProgram(argc, argv, 2);
    for (const auto &m : marks) fprintf(stderr, "%s\n", lineAt(out, m.row, width).c_str());
    return status;
}

int resources(const wchar_t *program) {
    DWORD ignored = 0, size = GetFileVersionInfoSizeW(program, &ignored);
    std::string block(size, '\0');
    if (size == 0 || !GetFileVersionInfoW(program, 0, size, &block[0])) {
        printf("no version resource\n");
    } else {
        struct Translation {
            WORD language, codePage;
        } *t = nullptr;
        UINT len = 0;
        VerQueryValueW(&block[0], L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&t), &len);
        for (const wchar_t *name : {L"ProductName", L"ProductVersion", L"FileVersion", L"FileDescription",
                                    L"LegalCopyright", L"OriginalFilename"}) {
            wchar_t path[128];
            swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", t != nullptr ? t->language : 0x0409,
                     t != nullptr ? t->codePage : 1200, name);
            wchar_t *value = nullptr;
            UINT n = 0;
            bool found = VerQueryValueW(&block[0], path, reinterpret_cast<void **>(&value), &n) && value != nullptr;
            printf("%s=%s\n", utf8(name).c_str(), found ? utf8(value).c_str() : "");
        }
    }
    HMODULE module = LoadLibraryExW(program, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HRSRC manifest = module != nullptr ? FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)) : nullptr;
    if (manifest == nullptr) {
        printf("no manifest\n");
        return 0;
    }
    const char *text = static_cast<const char *>(LockResource(LoadResource(module, manifest)));
    fwrite(text, 1, SizeofResource(module, manifest), stdout);
    return 0;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"hold" && argc >= 4) {
        HANDLE held = CreateFileW(argv[2], GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (held == INVALID_HANDLE_VALUE) {
            fprintf(stderr, "cannot hold %s: error %lu\n", utf8(argv[2]).c_str(), GetLastError());
            return 125;
        }
        int status = runProgram(argc, argv, 3);
        CloseHandle(held);
        return status;
    }
    if (mode == L"window" && argc >= 3) return window(argc, argv);
    if (mode == L"resources" && argc == 3) return resources(argv[2]);
    fprintf(stderr, "usage: start_win hold FILE PROGRAM.exe ARG... | window PROGRAM.exe ARG... | resources PROGRAM.exe\n");
    return 125;
}
