// The Windows form of the safe replace: the temporary file is created new
// beside the target, flushed to the disk with FlushFileBuffers and moved over
// the target with MoveFileExW (MOVEFILE_REPLACE_EXISTING and
// MOVEFILE_WRITE_THROUGH); the C runtime's rename would fail on an existing
// target. Ctrl-C, Ctrl-Break and closing the console remove the temporary
// files being written before the program ends.
#include "base/replace.h"

// rand_s, the system's random source, is declared only on request.
#define _CRT_RAND_S
#include <cstdlib>

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>

#include "base/console.h"
#include "base/os.h"
#include "base/os_win.h"
#include "base/replace_parts.h"

namespace {

// The temporary files a console event must remove: the process's own, as
// the handler is. The lock keeps the handler's thread from seeing a list
// being changed or a file being moved.
PendingFiles Pending = {};
SRWLOCK Lock = SRWLOCK_INIT;

BOOL WINAPI onConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT &&
        event != CTRL_LOGOFF_EVENT && event != CTRL_SHUTDOWN_EVENT)
        return FALSE;
    AcquireSRWLockExclusive(&Lock);
    for (int i = 0; i < Pending.count; ++i)
        DeleteFileW(pathInFolder(Pending.entry[i]->dir, Pending.entry[i]->temporary).c_str());
    restoreConsole();
    // Ends with the status the console's own handling of the event gives,
    // the lock still held, so no file takes its name after its temporary
    // file was removed. Not by ExitProcess: that flushes standard output,
    // which the main thread may hold, blocked on a full pipe.
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
}

// Eight bytes from the system's random source, for a temporary name.
void randomNoise(unsigned char noise[8]) {
    // The names are unique within the process, so the counter is its own.
    static unsigned counter;
    for (int i = 0; i < 8; ++i) {
        unsigned n = 0;
        if (rand_s(&n) != 0) n = GetCurrentProcessId() * 2654435761u ^ ++counter * 40503u ^ i;
        // The name takes each byte modulo its 62 letters and digits.
        noise[i] = static_cast<unsigned char>(n % 62);
    }
}

// Creates the temporary file, open for writing, shared for deletion only so a
// console event can remove it while it is open. Gives the handle or
// INVALID_HANDLE_VALUE with the error in `error`.
HANDLE createTemporary(Replacement *r, DWORD *error) {
    // The target's name is cut to fit a name's limit.
    const size_t keep = keptOfTarget(r, NAME_MAX);
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char noise[8];
        randomNoise(noise);
        nameTemporary(r, keep, noise);
        HANDLE h = CreateFileW(pathInFolder(r->dir, r->temporary).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        *error = GetLastError();
        if (h != INVALID_HANDLE_VALUE || (*error != ERROR_FILE_EXISTS && *error != ERROR_ALREADY_EXISTS)) return h;
    }
    return INVALID_HANDLE_VALUE;
}

// Flushes a written temporary file to the disk, for writeTemporary.
bool flushFile(int fd, int *err) {
    if (FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(fd)))) return true;
    *err = errnoOf(GetLastError());
    return false;
}

// Why the move over the target failed: Windows refuses to replace a file
// that another program holds open as it refuses a protected one (access
// denied); an open of the target for deletion, which asks for no more than
// the move does, tells the two apart: it fails as a sharing violation.
int moveError(const Replacement *r, DWORD error) {
    if (error != ERROR_ACCESS_DENIED) return errnoOf(error);
    HANDLE h = CreateFileW(pathInFolder(r->dir, r->target).c_str(), DELETE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return errnoOf(error);
    }
    return errnoOf(GetLastError() == ERROR_SHARING_VIOLATION ? ERROR_SHARING_VIOLATION : error);
}

// Moves the temporary file over the target, taking it off the pending list.
// With the lock held.
bool moveTemporary(Replacement *r, int *err) {
    bool moved = MoveFileExW(pathInFolder(r->dir, r->temporary).c_str(), pathInFolder(r->dir, r->target).c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    *err = moved ? 0 : moveError(r, GetLastError());
    if (moved) releasePending(Pending, r);
    return moved;
}

bool renameTemporary(Replacement *r, int *err) {
    AcquireSRWLockExclusive(&Lock);
    bool moved = moveTemporary(r, err);
    ReleaseSRWLockExclusive(&Lock);
    return moved;
}

// abandonReplace with the lock held.
bool abandonLocked(Replacement *r) {
    closeTemporary(r);
    return releasePending(Pending, r) && !DeleteFileW(pathInFolder(r->dir, r->temporary).c_str()) &&
           GetLastError() != ERROR_FILE_NOT_FOUND;
}

}  // namespace

void removeTemporaryOnSignals() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

int beginReplace(Replacement *r, int dir, const char *target, const EntryLook *) {
    startReplacement(r, dir, target);
    // A file with the read-only attribute is refused, as an open for writing
    // would refuse it.
    DWORD attributes = GetFileAttributesW(pathInFolder(dir, target).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        report("cannot write '%s': %s", target, strerror(EACCES));
        return 1;
    }

    AcquireSRWLockExclusive(&Lock);
    DWORD error = ERROR_TOO_MANY_OPEN_FILES;
    HANDLE h = Pending.count < MaxPending ? createTemporary(r, &error) : INVALID_HANDLE_VALUE;
    if (h != INVALID_HANDLE_VALUE) holdPending(Pending, r);
    ReleaseSRWLockExclusive(&Lock);
    if (h == INVALID_HANDLE_VALUE) {
        report("cannot create '%s': %s", target, osErrorText(errnoOf(error)));
        return 1;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        int err = errno;
        CloseHandle(h);
        reportReplaceFailure(r, "create", err, abandonReplace(r));
        return 1;
    }
    r->fd = fd;
    return 0;
}

int finishReplace(Replacement *r, const unsigned char *bytes, size_t len) {
    const char *failed = nullptr;
    int err = 0;
    if (writeTemporary(r, bytes, len, flushFile, &failed, &err) && !renameTemporary(r, &err)) failed = "replace";
    return failed == nullptr ? 0 : failReplacement(r, failed, err);
}

int writeStaged(Replacement *r, const unsigned char *bytes, size_t len) {
    // Windows has no sync of a whole file system: each file of the group is
    // flushed to the disk as it is written, before any of them is renamed.
    const char *failed = nullptr;
    int err = 0;
    return writeTemporary(r, bytes, len, flushFile, &failed, &err) ? 0 : failReplacement(r, failed, err);
}

int finishGroup(Replacement *const *group, size_t n, int, bool *done, void (*renamed)(void *), void *context) {
    // A console event waits from the first move until `renamed` has said
    // what was replaced.
    AcquireSRWLockExclusive(&Lock);
    int status = 0;
    for (size_t i = 0; i < n; ++i) {
        int err = 0;
        done[i] = moveTemporary(group[i], &err);
        if (done[i]) continue;
        reportReplaceFailure(group[i], "replace", err, abandonLocked(group[i]));
        status = 1;
    }
    if (renamed != nullptr) renamed(context);
    ReleaseSRWLockExclusive(&Lock);
    return status;
}

bool abandonReplace(Replacement *r) {
    AcquireSRWLockExclusive(&Lock);
    bool left = abandonLocked(r);
    ReleaseSRWLockExclusive(&Lock);
    return left;
}
