// Reading a mech file back, field by field as the writer put them: for the
// companion tools and for checking written files. Reading counts fields and
// never searches for the section markers, since a data byte may be 127 too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "output/format.h"

struct MechSlot {
    uint8_t Class, Type, Size, Status;
};

// A mech file taken apart. Texts point into the file's bytes.
struct MechFileView {
    uint8_t techBase;
    const char *name, *code;  // NUL-terminated within the file
    size_t nameLen, codeLen;
    uint8_t type, tons, walk, jump, heatSinks, leftArm, rightArm;
    uint8_t armour[NumArmour], structure[NumLocations];
    uint8_t types[TypeCodes];  // engine .. CASE locations, in file order (TypeFields)
    int weapons;
    struct {
        uint8_t type, loc;
    } weapon[MaxWeapons];
    int slots[NumLocations];
    MechSlot slot[NumLocations][MaxSlots];
};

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

// Where weapon list entry `i` sits. Entry locations 8..14 are a location + 7,
// rear-mounted; 7 is the left leg, and also where a rear weapon in the head is
// listed: the slot lists decide (a rear weapon slot of that row in the head,
// a forward one in the left leg), and when they cannot, both readings stand.
struct WeaponPlace {
    int loc;          // location index, or -1 for none (255)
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
