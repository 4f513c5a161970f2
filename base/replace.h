// Replacing a file safely: the new content is written under a hidden,
// unpredictable temporary name beside the target, made durable, and renamed
// over the target only when complete, so the target is at every moment either
// the earlier file or the whole new one, even across a crash or power loss.
#pragma once

#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <sys/types.h>

// The longest file name; Windows' C library leaves it unnamed (its names hold
// up to 255 characters too).
#ifndef NAME_MAX
#define NAME_MAX 255
#endif

// One replacement in progress. A signal that ends the program removes the
// temporary files of all replacements begun and not yet finished (at most
// MaxPending at a time); the record must stay where it is until then.
struct Replacement {
    int dir;              // the folder (base/os.h): a descriptor, or CurrentFolder
    char target[NAME_MAX + 1];     // the file's name in that folder
    char temporary[NAME_MAX + 1];  // ".<target>.<random>.tmp", the target cut to fit
    int fd;               // the temporary file, open for writing, or -1
    volatile sig_atomic_t created;  // the temporary file was made (for a signal's handler)
};

constexpr int MaxPending = 64;

// Installs the handlers of SIGTERM, SIGINT, SIGHUP and SIGQUIT that remove
// every pending temporary file and then end the program by the same signal.
void removeTemporaryOnSignals();

// Starts replacing `target` (a plain name, no '/') in `dir`. An existing
// regular file of that name that the user may not write is refused, as a plain
// open for writing would refuse it, and so is a FIFO, a device or a socket of
// that name (a folder fails at the rename, as it always has). The temporary
// file of a file replaced is created private to its owner; before any byte
// is written it takes the protection of the file it replaces: for root its
// owner and group, for another user its group where the user belongs to that
// group (otherwise the group's rights are narrowed to the others'), its
// extended attributes and access list (refused when one cannot be copied),
// and its permission bits, set last. A new file, or one that replaces a symbolic link, is created as
// a plain create makes it (0666 less the umask, or the folder's default
// access list), its protection from the start; a link's target is never
// consulted.
// Returns 0, or 1 after one line on standard error.
//
// `look`, when given, is the caller's look at the target made just before
// (osLookAtEntry in base/os.h), which the POSIX replace takes instead of
// looking again; the open of a file replaced checks what it is all the same.
// The Windows replace asks the attributes it needs of its own.
struct EntryLook;
int beginReplace(Replacement *r, int dir, const char *target, const EntryLook *look = nullptr);

// What kind of node the mode `mode` gives, for a message that refuses it:
// "a FIFO", "a socket", "a folder"...
const char *nodeKind(mode_t mode);

// Writes `len` bytes to the temporary file, syncs it, renames it over the
// target and syncs the folder: the usual order of a durable replace. Returns
// 0, or 1 after one line on standard error with the temporary file removed
// and the target as it was.
int finishReplace(Replacement *r, const unsigned char *bytes, size_t len);

// Gives up a replacement begun: the temporary file is removed. Gives true
// when it could not be removed and is left behind (its name in r->temporary).
bool abandonReplace(Replacement *r);

// A group of replacements made durable together, for a batch: each file is
// written and closed under its temporary name (writeStaged), then one sync
// of the file system makes them all durable, each is renamed over its target
// and the folder is synced once (finishGroup). The guarantee is a single
// replace's: every target is either its earlier file or the whole new one.
// writeStaged gives 0, or 1 after one line on standard error with the
// temporary file removed.
int writeStaged(Replacement *r, const unsigned char *bytes, size_t len);

// Finishes the `n` replacements of `group`, all written by writeStaged and
// all in the folder `dir`; `done[i]` tells whether replacement i took its
// target's name. `renamed`, when given, is then called with `context`, and
// the signals that end a run are held from the first rename until it
// returns: a batch reports there what it replaced, so no such signal can end
// it between a file's new name and its line. Returns 0, or 1 when any failed
// or the folder could not be synced (one line on standard error each).
int finishGroup(Replacement *const *group, size_t n, int dir, bool *done, void (*renamed)(void *context) = nullptr,
                void *context = nullptr);

// The one line of a replace that failed, for both forms of the replace:
// "cannot FAILED 'TARGET': why", and the temporary file's name when `left`
// (it could not be removed).
void reportReplaceFailure(const Replacement *r, const char *failed, int err, bool left);

// The output file of a program's -o: `len` bytes written into `path` by the
// safe replace above, in the folder the path names. Only a regular file of
// that name is replaced, or a new one made: a link, a device or anything
// else is left alone ("cannot write 'P': not a regular file (leave out -o to
// print the <what>)"), so that -o /dev/stdout cannot put a file in the
// place of the link. Returns 0, or 1 after one line on standard error.
int replaceOutput(const char *path, const unsigned char *bytes, size_t len, const char *what);

// True when `output` names the file `input` names (the same file, by device
// and inode): a program's output never takes the place of its input.
bool sameFile(const char *input, const char *output);
