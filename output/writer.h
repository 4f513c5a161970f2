// The mech file writer: <Code>.mec, four sections each ended by the byte 127,
// every number one byte (its low 8 bits). The file is put together in memory
// and replaces <Code>.mec only once it is complete.
#pragma once

#include <cstdint>

#include "base/os.h"
#include "output/format.h"

// The bytes of a mech file as they are put together.
struct MechFile {
    unsigned char bytes[MaxMechFile];
    int len;
};

// Puts the characters of `String` into `fout`, then one 0 byte. Returns the
// number of characters put, without the 0 byte.
int16_t writeString(const char *String, MechFile *fout);

// Arm actuator code 2..5 of the slot list of location `loc` (slots 2 and 3).
int16_t armCode(int loc);
// The same code of any slot list of MaxSlots entries.
struct MechCriticals;
int16_t armCodeOf(const MechCriticals *slots);

// Lays the file out from Mech, which prepareRecord has completed; prints nothing.
void layOut(MechFile *fout);

// Completes the record for its file: the arm codes from the arm slots, and
// the weapon list from the registry (genWeaponTable prints its lines).
void prepareRecord();

// True, after one line on standard error, when a design code cannot name a
// file of the output directory: it holds '/' (on Windows, see osRefusedCode).
bool refusedCode(const char *code);

// Writes <Code>.mec from Mech into the directory `dir` (a folder of
// base/os.h, CurrentFolder by default): begins the safe replace of the file,
// completes the record with prepareRecord and puts every section. The file
// is written under a temporary name, synced and renamed over <Code>.mec when
// complete, so a failure or a crash leaves any earlier file as it was. A code
// holding '/' is refused. Returns 0, or 1 after one line on standard error.
int16_t SaveMech(int dir = CurrentFolder);

// SaveMech's first half, for a batch that makes many files durable at once:
// the file is written under its temporary name in `r`, for finishGroup (in
// base/replace.h) to sync and rename. Returns 0, or 1 after one line on
// standard error with nothing left behind.
struct Replacement;
int stageMech(Replacement *r, int dir);
