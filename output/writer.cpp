// Mech file writer.
#include "output/writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "catalogue/catalogue.h"
#include "base/console.h"
#include "base/os.h"
#include "base/replace.h"
#include "record/mech.h"
#include "output/alloc.h"

namespace {

// Where a file's bytes are laid out: every record field goes out as its low
// 8 bits, and the size bound holds by the record's limits (39-character
// texts, 40 weapons, 12 slots a location). The place is kept apart from the
// file until the end, so that each byte costs a store and a step.
struct Bytes {
    unsigned char *at, *end;
    void put(int value) {
        if (at < end) *at++ = static_cast<unsigned char>(value);
    }
    int16_t text(const char *String) {
        int16_t n = 0;
        for (; String[n] != 0; ++n) put(String[n]);
        put(0);
        return n;
    }
};

bool slotIs(const MechCriticals &slot, int actuator) {
    return slot.Class == ClassActuator && slot.Type == actuator;
}

}  // namespace

void layOut(const rMech &mech, MechFile *fout) {
    Bytes out{fout->bytes, fout->bytes + MaxMechFile};
    out.put(0);
    for (const HeaderField &h : HeaderFields)
        if (!h.afterTexts) out.put(mech.*h.field);  // the tech base
    for (unsigned char m : FileMark) out.put(m);
    out.text(mech.Name);
    out.text(mech.Code);
    for (const HeaderField &h : HeaderFields)
        if (h.afterTexts) out.put(mech.*h.field);
    for (int i = 0; i < NumArmour; ++i) out.put(mech.Armour[i]);
    for (int i = 0; i < NumLocations; ++i) out.put(mech.Struct[i]);
    out.put(SectionMarker);

    for (const TypeField &type : TypeFields) out.put(mech.*type.field);
    out.put(SectionMarker);

    out.put(mech.Weapons);
    for (int i = 0; i < mech.Weapons; ++i) {
        out.put(mech.Weapon[i].Type);
        out.put(mech.Weapon[i].Loc);
    }
    out.put(SectionMarker);

    for (int loc = 0; loc < NumLocations; ++loc) {
        out.put(mech.CritSlot[loc]);
        for (int j = 0; j < mech.CritSlot[loc]; ++j) {
            const MechCriticals &slot = mech.Crit[loc][j];
            out.put(slot.Class);
            out.put(slot.Type);
            out.put(slot.Size);
            out.put(slot.Status);
        }
    }
    out.put(SectionMarker);
    fout->len = static_cast<int>(out.at - fout->bytes);
}

int16_t writeString(const char *String, MechFile *fout) {
    Bytes out{fout->bytes + fout->len, fout->bytes + MaxMechFile};
    int16_t n = out.text(String);
    fout->len = static_cast<int>(out.at - fout->bytes);
    return n;
}

int16_t armCode(const rMech &mech, int loc) { return armCodeOf(mech.Crit[loc]); }

int16_t armCodeOf(const MechCriticals *slots) {
    for (const ArmCodeRow &a : ArmCodes)
        if (a.slot < 0 || slotIs(slots[a.slot], a.actuator)) return a.code;
    return ArmCodes[0].code;  // not reached: the last row always matches
}

void prepareRecord(rMech *mech, const ItemRegistry &registry) {
    mech->RightArm = armCode(*mech, RA);
    mech->LeftArm = armCode(*mech, LA);
    genWeaponTable(mech, registry);
}

bool refusedCode(const char *code) {
    const char *why = osRefusedCode(code);
    if (why == nullptr) return false;
    report("design code '%s' %s", code, why);
    return true;
}

namespace {

// Begins the replace of <Code>.mec and lays the file out into `file`.
int beginMech(rMech *mech, const ItemRegistry &registry, Replacement *r, int dir, MechFile *file,
              const EntryLook *look = nullptr) {
    if (refusedCode(mech->Code)) return 1;
    const std::string name = osCodeFileName(mech->Code, ".mec");
    // Written here all the same: nothing is lost, but the user should know.
    if (const char *fault = osForeignCode(mech->Code))
        report("design code '%s' %s; %s cannot be copied to Windows", mech->Code, fault, name.c_str());
    if (beginReplace(r, dir, name.c_str(), look) != 0) return 1;
    // The weapon list's lines come once the file is begun, as they always have.
    prepareRecord(mech, registry);
    layOut(*mech, file);
    return 0;
}

}  // namespace

int16_t SaveMech(rMech *mech, const ItemRegistry &registry, int dir) {
    Replacement replacement;
    MechFile file;  // a few kilobytes: the largest file the record gives
    if (beginMech(mech, registry, &replacement, dir, &file) != 0) return 1;
    return finishReplace(&replacement, file.bytes, static_cast<size_t>(file.len)) == 0 ? 0 : 1;
}

int stageMech(rMech *mech, const ItemRegistry &registry, Replacement *r, int dir, const EntryLook *look) {
    MechFile file;
    if (beginMech(mech, registry, r, dir, &file, look) != 0) return 1;
    return writeStaged(r, file.bytes, static_cast<size_t>(file.len));
}
