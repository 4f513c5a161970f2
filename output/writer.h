// The mech file writer: <Code>.mec, four sections each ended by the byte 127,
// every number one byte (its low 8 bits). The file is put together in memory
// and replaces <Code>.mec only once it is complete.
#pragma once

#include <cstdint>

#include "base/os.h"
#include "output/format.h"
#include "record/mech.h"
#include "record/registry.h"

// The bytes of a mech file as they are put together.
struct MechFile {
    unsigned char bytes[MaxMechFile];
    int len;
};

// Puts the characters of `String` into `fout`, then one 0 byte. Returns the
// number of characters put, without the 0 byte.
int16_t writeString(const char *String, MechFile *fout);

// Arm actuator code 2..5 of the slot list of location `loc` (slots 2 and 3).
int16_t armCode(const rMech &mech, int loc);
// The same code of any slot list of MaxSlots entries.
int16_t armCodeOf(const MechCriticals *slots);

// Lays the file out from `mech`, which prepareRecord has completed; prints nothing.
void layOut(const rMech &mech, MechFile *fout);

// Completes the record for its file: the arm codes from the arm slots, and
// the weapon list from `registry` (genWeaponTable prints its lines).
void prepareRecord(rMech *mech, const ItemRegistry &registry);

// True, after one line on standard error, when a design code cannot name a
// file of the output directory: it holds '/' (on Windows, see osRefusedCode).
bool refusedCode(const char *code);

// Writes <Code>.mec from `mech` (its items in `registry`) into the directory `dir` (a folder of
// base/os.h, CurrentFolder by default): begins the safe replace of the file,
// completes the record with prepareRecord and puts every section. The file
// is written under a temporary name, synced and renamed over <Code>.mec when
// complete, so a failure or a crash leaves any earlier file as it was. A code
// holding '/' is refused. Returns 0, or 1 after one line on standard error.
int16_t SaveMech(rMech *mech, const ItemRegistry &registry, int dir = CurrentFolder);

// SaveMech's first half, for a batch that makes many files durable at once:
// the file is written under its temporary name in `r`, for finishGroup (in
// base/replace.h) to sync and rename. `look` is the caller's look at
// <Code>.mec, for beginReplace. Returns 0, or 1 after one line on standard
// error with nothing left behind.
struct Replacement;
struct EntryLook;
int stageMech(rMech *mech, const ItemRegistry &registry, Replacement *r, int dir, const EntryLook *look);
