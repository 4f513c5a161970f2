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

void put(MechFile *fout, int value) {
    // Every record field goes out as its low 8 bits; the size bound holds by
    // the record's limits (39-character texts, 40 weapons, 12 slots a location).
    if (fout->len < static_cast<int>(MaxMechFile)) fout->bytes[fout->len++] = static_cast<unsigned char>(value);
}

bool slotIs(const MechCriticals &slot, int actuator) {
    return slot.Class == ClassActuator && slot.Type == actuator;
}

}  // namespace

void layOut(MechFile *fout) {
    fout->len = 0;
    put(fout, 0);
    for (const HeaderField &h : HeaderFields)
        if (!h.afterTexts) put(fout, Mech.*h.field);  // the tech base
    for (unsigned char m : FileMark) put(fout, m);
    writeString(Mech.Name, fout);
    writeString(Mech.Code, fout);
    for (const HeaderField &h : HeaderFields)
        if (h.afterTexts) put(fout, Mech.*h.field);
    for (int i = 0; i < NumArmour; ++i) put(fout, Mech.Armour[i]);
    for (int i = 0; i < NumLocations; ++i) put(fout, Mech.Struct[i]);
    put(fout, SectionMarker);

    for (const TypeField &type : TypeFields) put(fout, Mech.*type.field);
    put(fout, SectionMarker);

    put(fout, Mech.Weapons);
    for (int i = 0; i < Mech.Weapons; ++i) {
        put(fout, Mech.Weapon[i].Type);
        put(fout, Mech.Weapon[i].Loc);
    }
    put(fout, SectionMarker);

    for (int loc = 0; loc < NumLocations; ++loc) {
        put(fout, Mech.CritSlot[loc]);
        for (int j = 0; j < Mech.CritSlot[loc]; ++j) {
            const MechCriticals &slot = Mech.Crit[loc][j];
            put(fout, slot.Class);
            put(fout, slot.Type);
            put(fout, slot.Size);
            put(fout, slot.Status);
        }
    }
    put(fout, SectionMarker);
}


int16_t writeString(const char *String, MechFile *fout) {
    int16_t n = 0;
    for (; String[n] != 0; ++n) put(fout, String[n]);
    put(fout, 0);
    return n;
}

int16_t armCode(int loc) { return armCodeOf(Mech.Crit[loc]); }

int16_t armCodeOf(const MechCriticals *slots) {
    for (const ArmCodeRow &a : ArmCodes)
        if (a.slot < 0 || slotIs(slots[a.slot], a.actuator)) return a.code;
    return ArmCodes[0].code;  // not reached: the last row always matches
}

void prepareRecord() {
    Mech.RightArm = armCode(RA);
    Mech.LeftArm = armCode(LA);
    genWeaponTable();
}

bool refusedCode(const char *code) {
    const char *why = osRefusedCode(code);
    if (why == nullptr) return false;
    report("design code '%s' %s", code, why);
    return true;
}

namespace {

// Begins the replace of <Code>.mec and lays the file out into `file`.
int beginMech(Replacement *r, int dir, MechFile *file) {
    if (refusedCode(Mech.Code)) return 1;
    const std::string name = osCodeFileName(Mech.Code, ".mec");
    // Written here all the same: nothing is lost, but the user should know.
    if (const char *fault = osForeignCode(Mech.Code))
        report("design code '%s' %s; %s cannot be copied to Windows", Mech.Code, fault, name.c_str());
    if (beginReplace(r, dir, name.c_str()) != 0) return 1;
    // The weapon list's lines come once the file is begun, as they always have.
    prepareRecord();
    layOut(file);
    return 0;
}

}  // namespace

int16_t SaveMech(int dir) {
    Replacement replacement;
    static MechFile file;
    if (beginMech(&replacement, dir, &file) != 0) return 1;
    return finishReplace(&replacement, file.bytes, static_cast<size_t>(file.len)) == 0 ? 0 : 1;
}

int stageMech(Replacement *r, int dir) {
    static MechFile file;
    if (beginMech(r, dir, &file) != 0) return 1;
    return writeStaged(r, file.bytes, static_cast<size_t>(file.len));
}
