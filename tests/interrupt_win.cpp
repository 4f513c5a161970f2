// interrupt_win PROGRAM.exe ARG: runs PROGRAM.exe ARG in the current
// folder with its standard output on a pipe of one byte, read a byte at a
// time until the run's temporary file is there; then the pipe is read no
// more, which holds the run at its next write with the file open, and
// Ctrl-C is sent to the console's processes, which this one survives. Tells whether the run ended as
// the event ends a program and left no temporary file behind: status 0 when
// it did. Needs a console: under Wine, a terminal. (Wine sends no Ctrl-Break
// event; the run's handler takes it and the console's closing as Ctrl-C.)
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

BOOL WINAPI survive(DWORD) { return TRUE; }  // the event is for the run, not for this program

bool temporaryThere() {
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(L".*.tmp", &found);
    if (h == INVALID_HANDLE_VALUE) return false;
    FindClose(h);
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: interrupt_win PROGRAM.exe ARG\n");
        return 2;
    }
    SetConsoleCtrlHandler(survive, TRUE);
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd, writeEnd;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 1)) return 2;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE null = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = null;
    start.hStdOutput = writeEnd;
    start.hStdError = null;
    std::string command = std::string("\"") + argv[1] + "\" " + argv[2];
    PROCESS_INFORMATION run;
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &start, &run)) {
        fprintf(stderr, "cannot start %s: error %lu\n", argv[1], GetLastError());
        return 2;
    }
    CloseHandle(writeEnd);
    bool held = temporaryThere();
    char one;
    DWORD got = 0;
    while (!held && ReadFile(readEnd, &one, 1, &got, nullptr) && got == 1) held = temporaryThere();
    if (!held) {
        fprintf(stderr, "the run ended without its temporary file showing\n");
        return 1;
    }
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
        fprintf(stderr, "cannot send the event: error %lu\n", GetLastError());
        return 2;
    }
    if (WaitForSingleObject(run.hProcess, 20000) != WAIT_OBJECT_0) {
        fprintf(stderr, "the run did not end on the event\n");
        TerminateProcess(run.hProcess, 1);
        return 1;
    }
    DWORD status = 0;
    GetExitCodeProcess(run.hProcess, &status);
    int verdict = 0;
    if (status != static_cast<DWORD>(STATUS_CONTROL_C_EXIT)) {
        fprintf(stderr, "the run ended with status 0x%lx, not as the event ends a program\n", status);
        verdict = 1;
    }
    if (temporaryThere()) {
        fprintf(stderr, "the temporary file is left behind\n");
        verdict = 1;
    }
    return verdict;
}
