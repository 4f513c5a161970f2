// Mech file writer.
#include "output/writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "catalogue/catalogue.h"
#include "base/console.h"
#include "base/replace.h"
#include "driver/mech.h"
#include "output/alloc.h"

namespace {

void put(MechFile *fout, int value) {
    // Every record field goes out as its low 8 bits; the size bound holds by
    // the record's limits (39-character texts, 40 weapons, 12 slots a location).
    if (fout->len < MaxMechFile) fout->bytes[fout->len++] = static_cast<unsigned char>(value);
}

bool slotIs(const MechCriticals &slot, int actuator) {
    return slot.Class == ClassActuator && slot.Type == actuator;
}

// Lays out the whole file from the record, which prepareRecord has completed.
void layOut(MechFile *fout) {
    fout->len = 0;
    put(fout, 0);
    put(fout, Mech.TechBase);
    writeString("KOR0.1a", fout);
    put(fout, 0x31);
    put(fout, 0x39);
    put(fout, 0x41);
    writeString(Mech.Name, fout);
    writeString(Mech.Code, fout);
    put(fout, Mech.Type);
    put(fout, Mech.Tons);
    put(fout, Mech.Walk);
    put(fout, Mech.Jump);
    put(fout, Mech.HeatSinks);
    put(fout, Mech.LeftArm);
    put(fout, Mech.RightArm);
    for (int i = 0; i < NumArmour; ++i) put(fout, Mech.Armour[i]);
    for (int i = 0; i < NumLocations; ++i) put(fout, Mech.Struct[i]);
    put(fout, SectionMarker);

    const int16_t types[] = {Mech.EngineType, Mech.GyroType,    Mech.CockPitType, Mech.SensorType,
                             Mech.MyomerType, Mech.StructType,  Mech.ArmourType,  Mech.HeatSinkType,
                             Mech.NullSigType, Mech.HatchetType, Mech.BAPType,    Mech.ECMType,
                             Mech.CompType,   Mech.ARTType,     Mech.CaseType,    Mech.CaseLoc};
    for (int16_t type : types) put(fout, type);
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

}  // namespace

int16_t writeString(const char *String, MechFile *fout) {
    int16_t n = 0;
    for (; String[n] != 0; ++n) put(fout, String[n]);
    put(fout, 0);
    return n;
}

int16_t armCode(int loc) {
    const MechCriticals *slots = Mech.Crit[loc];
    if (slotIs(slots[3], ActXLEngine)) return 5;
    if (slotIs(slots[3], ActHand)) return 4;
    if (slotIs(slots[2], ActLowerArm)) return 3;
    return 2;
}

void prepareRecord() {
    Mech.RightArm = armCode(RA);
    Mech.LeftArm = armCode(LA);
    genWeaponTable();
}

int16_t SaveMech(int dir) {
    if (strchr(Mech.Code, '/') != nullptr) {
        report("design code '%s' holds '/'; no file written outside the output directory", Mech.Code);
        return 1;
    }
    char target[TextLen + 8];
    snprintf(target, sizeof target, "%s.mec", Mech.Code);
    Replacement replacement;
    if (beginReplace(&replacement, dir, target) != 0) return 1;
    // The weapon list's lines come once the file is begun, as they always have.
    prepareRecord();
    static MechFile file;
    layOut(&file);
    return finishReplace(&replacement, file.bytes, static_cast<size_t>(file.len)) == 0 ? 0 : 1;
}
