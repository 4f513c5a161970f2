// The parts of the safe replace that every system does alike, for the two
// system files (replace.cpp, replace_win.cpp); replace_output.cpp holds them.
// What differs stays there: how a temporary file is created, made durable,
// moved over its target and removed, and what guards the pending list.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdio>

#include "base/replace.h"

// The replacements whose temporary files an ending signal or console event
// must remove. Changed under the system's guard (the signals blocked, or its
// lock), but for the POSIX entry of a temporary file being made, which the
// handler may interrupt: it still sees each entry whole.
struct PendingFiles {
    const Replacement *entry[MaxPending];
    volatile sig_atomic_t count;
};
void holdPending(PendingFiles &pending, const Replacement *r);
// Takes `r` off the list; false when it was not on it.
bool releasePending(PendingFiles &pending, const Replacement *r);

// Puts `r` at the start of a replacement of `target` in `dir`: no temporary
// file yet.
void startReplacement(Replacement *r, int dir, const char *target);

// The characters a temporary name puts around the target's: "." and "."
// before it, "." and eight random ones and ".tmp" after it.
constexpr size_t TemporaryAround = 14;

// Names the next temporary file of `r` from eight bytes of the system's
// random source: ".<target>.<eight letters and digits>.tmp", the target's
// name cut to its first `keep` characters.
void nameTemporary(Replacement *r, size_t keep, const unsigned char noise[8]);

// How much of the target's name a temporary name keeps within names of
// `limit` characters.
size_t keptOfTarget(const Replacement *r, size_t limit);

// Writes the bytes to the temporary file through its descriptor, as many
// writes as the system takes, and closes it; `durable`, when given, makes
// the written file durable (false with its errno in `err`). On failure
// says which step failed and why.
bool writeTemporary(Replacement *r, const unsigned char *bytes, size_t len, bool (*durable)(int fd, int *err),
                    const char **failed, int *err);

// A replacement that failed at the step `failed` with `err` (0: EIO): its
// temporary file removed, its line said (reportReplaceFailure). Gives 1.
int failReplacement(Replacement *r, const char *failed, int err);

// Closes the temporary file if it is open, for abandonReplace.
void closeTemporary(Replacement *r);
