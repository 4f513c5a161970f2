// Reading a mech file back, field by field as the writer put them, into a
// MechFileView (output/format.h): for the companion tools and for checking
// written files. Reading counts fields and
// never searches for the section markers, since a data byte may be 127 too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "output/format.h"


// Where and why a file is not a well-formed mech file.
struct MechFileError {
    size_t offset;
    char why[96];
    // The bytes up to `offset` refuse the file whatever follows them: false
    // for a file that ends early or has bytes after its last marker, whose
    // message depends on the bytes still to come.
    bool settled;
};

// True when `bytes` begin as every mech file does: a 0 byte, the tech base
// and the file mark. What a front end goes by to tell a mech file from a
// design sheet whatever its name says.
bool hasMechFileMark(const unsigned char *bytes, size_t len);

// Takes `bytes` apart into `view`. Returns 0, or 1 with `error` naming the
// first offset that breaks the format: a file that ends early, a section
// marker missing where it belongs, a count beyond the record's limits, an
// index outside its catalogue table, or bytes after the last marker.
int parseMechFile(const unsigned char *bytes, size_t len, MechFileView *view, MechFileError *error);

// The same for a file of `size` bytes of which `bytes` holds the first `len`:
// either all of it, or at least MaxMechFile bytes. The reader never looks past
// the first MaxMechFile bytes of a file that is well formed so far, so those
// give the verdict on a file of any size, and bytes after the last marker are
// counted from `size`.
int parseMechFilePrefix(const unsigned char *bytes, size_t len, size_t size, MechFileView *view,
                        MechFileError *error);

// Offsets of the four section markers of a parsed file, in order.
void sectionMarkers(const MechFileView &view, size_t marker[4]);

// Bare catalogue text of slot `s` (by its class), or nullptr for an unknown class.
const char *slotText(const MechSlot &s);

// CASE items in location `loc`, from its slot list. The file's last type code
// holds only the sum of 1 << location over them, which cannot tell two CASE
// in one location from one CASE in another: the slot lists can.
int caseItems(const MechFileView &view, int loc);

// Where weapon list entry `i` sits. Entry locations 8..14 are a location + RearOffset,
// rear-mounted; 7 is the left leg, and also where a rear weapon in the head is
// listed: the slot lists decide (a rear weapon slot of that row in the head,
// a forward one in the left leg), and when they cannot, both readings stand.
struct WeaponPlace {
    int loc;          // location index, or -1 for none (NoWeaponLocation)
    bool rear;
    bool orHeadRear;  // location 7 that may as well be the head, rear-mounted
};
WeaponPlace weaponPlace(const MechFileView &view, int i);

// The place for people: "RA", "CT (rear)", "HD (rear)", "LL or HD (rear)", "--".
std::string weaponPlaceText(const MechFileView &view, int i);

// Reads the mech file `path` as the tools read it: its first `capacity`
// bytes (at least MaxMechFile) into `bytes`, their number in `len`, and the
// whole file's size in `size`, for parseMechFilePrefix. A stream (a pipe, a
// device) is read only until its bytes so far settle a refusal, so an endless
// one is answered too; `size` is then `len`, which gives the same verdict.
// Returns 0, or 1 after one line on standard error when the file cannot be
// opened or read.
int loadMechFile(const char *path, unsigned char *bytes, size_t capacity, size_t *len, size_t *size);

// One line on standard error about the byte at `offset` of the mech file
// `name`: "AB-1.mec: offset 50: expected section marker 127, found 3".
void reportOffset(const char *name, size_t offset, const char *why);

// parseMechFilePrefix, and when the file is not well formed one line on
// standard error naming it `name`, the offset and why:
// "AB-1.mec: offset 50: expected section marker 127, found 3". Returns 0 or 1.
int parseMechFileNamed(const char *name, const unsigned char *bytes, size_t len, size_t size, MechFileView *view);

// A mech file as a tool reads it from disk: its first bytes, its size and
// the view into them.
struct LoadedMechFile {
    unsigned char bytes[1 << 16];
    size_t len, size;
    MechFileView view;
};
static_assert(sizeof LoadedMechFile{}.bytes >= MaxMechFile);

// Loads and parses the mech file `path` into `file` (large: keep it static).
// Returns 0, or 1 after one line on standard error: the file cannot be read,
// or is not well formed (with its offset, as parseMechFileNamed says it).
int readMechFile(const char *path, LoadedMechFile *file);
