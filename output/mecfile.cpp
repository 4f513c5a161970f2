// Mech file reader.
#include "output/mecfile.h"

#include <cstdio>
#include <cstring>

#include "catalogue/catalogue.h"
#include "record/mech.h"
#include "output/format.h"

namespace {

// A cursor over the file that records the first breach of the format.
struct Cursor {
    const unsigned char *bytes;
    size_t len, pos;
    MechFileError *error;
    bool failed;

    bool fail(size_t at, const char *format, int a = 0, int b = 0) {
        if (!failed) {
            failed = true;
            error->offset = at;
            snprintf(error->why, sizeof error->why, format, a, b);
        }
        return false;
    }
    bool byte(uint8_t *out) {
        if (failed) return false;
        if (pos >= len) return fail(pos, "file ends early");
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
        if (pos >= len) {
            fail(pos, "file ends early");
            return "";
        }
        if (bytes[pos] != 0) {
            fail(pos, "text longer than 39 characters");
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

}  // namespace

int parseMechFile(const unsigned char *bytes, size_t len, MechFileView *view, MechFileError *error) {
    Cursor c = {bytes, len, 0, error, false};
    MechFileView &v = *view;
    v = MechFileView{};
    c.expect(0, "expected %d, found %d");
    size_t at = c.pos;
    if (c.byte(&v.techBase) && v.techBase > 3) c.fail(at, "tech base %d is not 0 to 3", v.techBase);
    for (unsigned char m : FileMark) c.expect(m, "expected %d of the file mark, found %d");
    v.name = c.text(&v.nameLen);
    v.code = c.text(&v.codeLen);
    uint8_t *header[] = {&v.type, &v.tons, &v.walk, &v.jump, &v.heatSinks, &v.leftArm, &v.rightArm};
    for (uint8_t *field : header) c.byte(field);
    for (uint8_t &a : v.armour) c.byte(&a);
    for (uint8_t &s : v.structure) c.byte(&s);
    c.marker();
    for (uint8_t &t : v.types) c.byte(&t);
    c.marker();

    uint8_t n = 0;
    at = c.pos;
    if (c.byte(&n) && n > MaxWeapons) c.fail(at, "weapon count %d is more than %d", n, MaxWeapons);
    v.weapons = c.failed ? 0 : n;
    for (int i = 0; i < v.weapons; ++i) {
        at = c.pos;
        if (c.byte(&v.weapon[i].type) && v.weapon[i].type >= Weaps)
            c.fail(at, "weapon row %d is not in the catalogue (0 to %d)", v.weapon[i].type, Weaps - 1);
        at = c.pos;
        uint8_t loc = 0;
        if (c.byte(&loc) && loc > 14 && loc != 255) c.fail(at, "weapon location %d is not 0 to 14 or 255", loc);
        v.weapon[i].loc = loc;
    }
    c.marker();

    for (int loc = 0; loc < NumLocations; ++loc) {
        at = c.pos;
        if (c.byte(&n) && n > MaxSlots) c.fail(at, "slot count %d is more than %d", n, MaxSlots);
        v.slots[loc] = c.failed ? 0 : n;
        for (int j = 0; j < v.slots[loc]; ++j) {
            MechSlot &s = v.slot[loc][j];
            at = c.pos;
            if (c.byte(&s.Class) && tableSize(s.Class) == 0) c.fail(at, "slot class %d is not 0 to 4 or 6", s.Class);
            at = c.pos;
            if (c.byte(&s.Type) && s.Type >= tableSize(s.Class))
                c.fail(at, "slot row %d is outside its table of %d rows", s.Type, tableSize(s.Class));
            c.byte(&s.Size);
            c.byte(&s.Status);
        }
    }
    c.marker();
    if (!c.failed && c.pos != len) c.fail(c.pos, "%d bytes after the last section marker", static_cast<int>(len - c.pos));
    return c.failed ? 1 : 0;
}

void sectionMarkers(const MechFileView &v, size_t marker[4]) {
    size_t slots = 0;
    for (int n : v.slots) slots += static_cast<size_t>(n);
    FileLayout l = layoutOf(v.nameLen, v.codeLen, static_cast<size_t>(v.weapons), slots);
    for (int i = 0; i < 4; ++i) marker[i] = l.marker[i];
}

const char *slotText(const MechSlot &s) { return critText(s.Class, s.Type); }
