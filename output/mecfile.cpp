// Mech file reader.
#include "output/mecfile.h"

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/os.h"

#include "catalogue/catalogue.h"
#include "catalogue/locations.h"
#include "record/mech.h"
#include "output/format.h"

namespace {

// A cursor over the file that records the first breach of the format.
struct Cursor {
    const unsigned char *bytes;
    size_t len, pos;
    MechFileError *error;
    bool failed;

    // Records the first breach, at `at`; true when this is it (the caller
    // then says why).
    bool breach(size_t at) {
        if (failed) return false;
        failed = true;
        error->offset = at;
        error->settled = at < len;
        return true;
    }
    // Records a breach at `at` and why, unless one came first; gives 1, the
    // status of a failed step, as every helper that records a failure does.
    int fail(size_t at, const char *format, int a = 0, int b = 0, int c = 0) {
        if (breach(at)) snprintf(error->why, sizeof error->why, format, a, b, c);
        return 1;
    }
    // Takes the next byte; false once the file has failed or ends.
    bool byte(uint8_t *out) {
        if (failed) return false;
        if (pos >= len) {
            fail(pos, "file ends early");
            return false;
        }
        assert(pos < MaxMechFile);
        *out = bytes[pos++];
        return true;
    }
    void expect(uint8_t want, const char *what) {
        size_t at = pos;
        uint8_t got = 0;
        if (byte(&got) && got != want) fail(at, what, want, got);
    }
    void marker() { expect(SectionMarker, "expected section marker %d, found %d"); }
    // A NUL-terminated text of at most 39 characters.
    const char *text(size_t *textLen) {
        if (failed) return "";
        size_t start = pos;
        while (pos < len && bytes[pos] != 0 && pos - start < MaxTextLen) ++pos;
        assert(pos < MaxMechFile || pos >= len);
        if (pos >= len) {
            fail(pos, "file ends early");
            return "";
        }
        if (bytes[pos] != 0) {
            fail(pos, "text longer than %d characters", static_cast<int>(MaxTextLen));
            return "";
        }
        *textLen = pos - start;
        ++pos;
        return reinterpret_cast<const char *>(bytes + start);
    }
};

// Rows of the table of crit class `cls`; 0 for a number that is no class.
int tableSize(int cls) {
    const KindRow *k = classRow(cls);
    return k != nullptr ? k->rows : 0;
}

// The header section and the type section, each with its marker.
void readHeader(Cursor &c, MechFileView &v) {
    c.expect(0, "expected %d, found %d");
    for (const HeaderField &h : HeaderFields)
        if (!h.afterTexts) c.byte(&(v.*h.view));
    if (!c.failed && v.techBase > MaxTechBase)
        c.fail(headerField(&rMech::TechBase).at, "tech base %d is not 0 to %d", v.techBase, MaxTechBase);
    for (unsigned char m : FileMark) c.expect(m, "expected %d of the file mark, found %d");
    v.name = c.text(&v.nameLen);
    v.code = c.text(&v.codeLen);
    for (const HeaderField &h : HeaderFields)
        if (h.afterTexts) c.byte(&(v.*h.view));
    for (uint8_t &a : v.armour) c.byte(&a);
    for (uint8_t &s : v.structure) c.byte(&s);
    c.marker();
    for (uint8_t &t : v.types) c.byte(&t);
    c.marker();
}

// The weapon list, with its marker.
void readWeapons(Cursor &c, MechFileView &v) {
    uint8_t n = 0;
    size_t at = c.pos;
    if (c.byte(&n) && n > MaxWeapons) c.fail(at, "weapon count %d is more than %d", n, MaxWeapons);
    v.weapons = c.failed ? 0 : n;
    for (int i = 0; i < v.weapons; ++i) {
        at = c.pos;
        if (c.byte(&v.weapon[i].type) && v.weapon[i].type >= Weaps)
            c.fail(at, "weapon row %d is not in the catalogue (0 to %d)", v.weapon[i].type, Weaps - 1);
        at = c.pos;
        uint8_t loc = 0;
        if (c.byte(&loc) && loc > MaxWeaponLocation && loc != NoWeaponLocation)
            c.fail(at, "weapon location %d is not 0 to %d or %d", loc, MaxWeaponLocation, NoWeaponLocation);
        v.weapon[i].loc = loc;
    }
    c.marker();
}

// The eight slot lists, with their marker.
void readSlots(Cursor &c, MechFileView &v) {
    for (int loc = 0; loc < NumLocations; ++loc) {
        uint8_t n = 0;
        size_t at = c.pos;
        if (c.byte(&n) && n > MaxSlots) c.fail(at, "slot count %d is more than %d", n, MaxSlots);
        v.slots[loc] = c.failed ? 0 : n;
        for (int j = 0; j < v.slots[loc]; ++j) {
            MechSlot &s = v.slot[loc][j];
            at = c.pos;
            if (c.byte(&s.Class) && tableSize(s.Class) == 0)
                c.fail(at, (std::string("slot class %d is not ") + classNumbersText()).c_str(), s.Class);
            at = c.pos;
            if (c.byte(&s.Type) && s.Type >= tableSize(s.Class))
                c.fail(at, "slot row %d is outside its table of %d rows", s.Type, tableSize(s.Class));
            c.byte(&s.Size);
            c.byte(&s.Status);
        }
    }
    c.marker();
}

}  // namespace

bool hasMechFileMark(const unsigned char *bytes, size_t len) {
    return len >= 2 + FileMarkLen && bytes[0] == 0 && memcmp(bytes + 2, FileMark, FileMarkLen) == 0;
}

int parseMechFile(const unsigned char *bytes, size_t len, MechFileView *view, MechFileError *error) {
    return parseMechFilePrefix(bytes, len, len, view, error);
}

int parseMechFilePrefix(const unsigned char *bytes, size_t len, size_t size, MechFileView *view,
                        MechFileError *error) {
    assert(len == size || (len < size && len >= MaxMechFile));
    Cursor c = {bytes, len, 0, error, false};
    MechFileView &v = *view;
    v = MechFileView{};
    readHeader(c, v);
    readWeapons(c, v);
    readSlots(c, v);
    if (c.pos != size && c.breach(c.pos)) {
        snprintf(error->why, sizeof error->why, "%zu bytes after the last section marker", size - c.pos);
        error->settled = false;
    }
    return c.failed ? 1 : 0;
}

void sectionMarkers(const MechFileView &v, size_t marker[4]) {
    size_t slots = 0;
    for (int n : v.slots) slots += static_cast<size_t>(n);
    FileLayout l = layoutOf(v.nameLen, v.codeLen, static_cast<size_t>(v.weapons), slots);
    for (int i = 0; i < 4; ++i) marker[i] = l.marker[i];
}

const char *slotText(const MechSlot &s) { return critText(s.Class, s.Type); }

int caseItems(const MechFileView &v, int loc) {
    int n = 0;
    for (int j = 0; j < v.slots[loc]; ++j)
        if (v.slot[loc][j].Class == ClassEquipment && v.slot[loc][j].Type == EquipCASE) ++n;
    return n;
}

namespace {

bool hasWeaponSlot(const MechFileView &v, int loc, int row, bool rear) {
    for (int j = 0; j < v.slots[loc]; ++j) {
        const MechSlot &s = v.slot[loc][j];
        if (s.Class == ClassWeapon && s.Type == row && (s.Status == RearStatus) == rear) return true;
    }
    return false;
}

}  // namespace

WeaponPlace weaponPlace(const MechFileView &v, int i) {
    int loc = v.weapon[i].loc, row = v.weapon[i].type;
    if (loc == NoWeaponLocation) return {-1, false, false};
    if (loc > LL) return {loc - RearOffset, true, false};
    if (loc == LL) {
        bool headRear = hasWeaponSlot(v, HD, row, true), legForward = hasWeaponSlot(v, LL, row, false);
        if (headRear && !legForward) return {HD, true, false};
        if (!legForward) return {LL, false, true};
        return {LL, false, headRear};
    }
    return {loc, false, false};
}

std::string weaponPlaceText(const MechFileView &v, int i) {
    WeaponPlace p = weaponPlace(v, i);
    if (p.loc < 0) return "--";
    std::string s = std::string(locationCode(p.loc)) + (p.rear ? " (rear)" : "");
    return p.orHeadRear ? s + " or HD (rear)" : s;
}

namespace {

// Reads the open file `fd` into `bytes` (up to `capacity`) and counts the
// rest into `size`. The first bytes decide whether the file is a mech file;
// the rest is only counted, to say how many bytes follow its last section
// marker. A regular file tells its size (`fileSize` >= 0), so only the first
// bytes are read then; a stream is read on only while what came so far
// refuses nothing. False, with the errno in `err`, when a read fails.
bool readOpened(int fd, long long fileSize, unsigned char *bytes, size_t capacity, size_t *len, size_t *size, int *err) {
    // What follows the first `capacity` bytes is only counted, through a
    // buffer taken once it is needed; the parse of the bytes read so far
    // goes into a view of its own.
    std::vector<unsigned char> rest;
    std::unique_ptr<MechFileView> view;
    const bool sized = fileSize >= 0;
    for (bool settled = false; !settled && (!sized || *len < capacity);) {
        const bool filling = *len < capacity;
        if (!filling && rest.empty()) rest.resize(1 << 16);
        unsigned char *to = filling ? bytes + *len : rest.data();
        size_t room = filling ? capacity - *len : rest.size();
        long got = osRead(fd, to, room);
        if (got == 0) break;
        if (got < 0) {
            *err = errno;
            return false;
        }
        if (filling) *len += static_cast<size_t>(got);
        *size += static_cast<size_t>(got);
        if (filling && !sized) {
            if (view == nullptr) view.reset(new MechFileView());
            MechFileError error{};
            settled = parseMechFile(bytes, *len, view.get(), &error) != 0 && error.settled;
        }
    }
    if (sized && static_cast<size_t>(fileSize) > *size) *size = static_cast<size_t>(fileSize);
    return true;
}

}  // namespace

int loadMechFile(const char *path, unsigned char *bytes, size_t capacity, size_t *len, size_t *size) {
    assert(capacity >= MaxMechFile);
    *len = *size = 0;
    // The step that failed and its errno; the file is closed on one path.
    const char *failed = nullptr;
    int err = 0;
    long long fileSize = -1;
    int fd = osOpenRead(path, &fileSize);
    if (fd < 0) {
        // A folder opens, but is no file to read.
        failed = errno == EISDIR ? "read" : "open", err = errno;
    } else if (!readOpened(fd, fileSize, bytes, capacity, len, size, &err)) {
        failed = "read";
    }
    if (fd >= 0) osClose(fd);
    if (failed == nullptr) return 0;
    reportOf("cannot ", failed, " '", FileName{path}, "': ", strerror(err));
    return 1;
}

void reportOffset(const char *name, size_t offset, const char *why) {
    reportOf(FileName{name}, ": offset ", offset, ": ", why);
}

int parseMechFileNamed(const char *name, const unsigned char *bytes, size_t len, size_t size, MechFileView *view) {
    MechFileError error{};
    if (parseMechFilePrefix(bytes, len, size, view, &error) == 0) return 0;
    reportOffset(name, error.offset, error.why);
    return 1;
}

int readMechFile(const char *path, LoadedMechFile *file) {
    if (loadMechFile(path, file->bytes, sizeof file->bytes, &file->len, &file->size) != 0) return 1;
    return parseMechFileNamed(path, file->bytes, file->len, file->size, &file->view);
}
