// Replacing a file safely: the new content is written under a hidden,
// unpredictable temporary name beside the target, made durable, and renamed
// over the target only when complete, so the target is at every moment either
// the earlier file or the whole new one, even across a crash or power loss.
#pragma once

#include <cstddef>
#include <cstdio>

// One replacement in progress. A signal that ends the program removes the
// temporary files of all replacements begun and not yet finished (at most
// MaxPending at a time); the record must stay where it is until then.
struct Replacement {
    int dir;              // the folder (base/os.h): a descriptor, or CurrentFolder
    char target[128];     // the file's name in that folder (UTF-8 on Windows)
    char temporary[160];  // ".<target>.<random>.tmp"
    FILE *out;            // the temporary file, open for writing
};

constexpr int MaxPending = 64;

// Installs the handlers of SIGTERM, SIGINT, SIGHUP and SIGQUIT that remove
// every pending temporary file and then end the program by the same signal.
void removeTemporaryOnSignals();

// Starts replacing `target` (a plain name, no '/') in `dir`. An existing
// regular file of that name that the user may not write is refused, as a plain
// open for writing would refuse it; otherwise the new file takes its permission
// bits (and, for root, its owner and group). A new file, or one that replaces a
// symbolic link, gets 0666 less the umask; a link's target is never consulted.
// Returns 0, or 1 after one line on standard error.
int beginReplace(Replacement *r, int dir, const char *target);

// Writes `len` bytes to the temporary file, syncs it, renames it over the
// target and syncs the folder: the usual order of a durable replace. Returns
// 0, or 1 after one line on standard error with the temporary file removed
// and the target as it was.
int finishReplace(Replacement *r, const unsigned char *bytes, size_t len);

// Gives up a replacement begun: the temporary file is removed.
void abandonReplace(Replacement *r);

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
// target's name. Returns 0, or 1 when any failed or the folder could not be
// synced (one line on standard error each).
int finishGroup(Replacement *const *group, size_t n, int dir, bool *done);
