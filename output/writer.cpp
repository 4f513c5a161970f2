// Mech file writer.
#include "output/writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "catalogue/catalogue.h"
#include "driver/console.h"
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

// Lays out the whole file. genWeaponTable runs between the type section and
// the weapon section, so its console lines come at that point of the write.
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
    Mech.RightArm = armCode(RA);
    Mech.LeftArm = armCode(LA);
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

    genWeaponTable();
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

// Creates a new, unused temporary file beside `target` in `dir`, with the
// permissions a plain create would give. Returns its descriptor, or -1 with
// errno set.
int createTemporary(int dir, const char *target, char *name, size_t size) {
    unsigned seed = static_cast<unsigned>(getpid());
    for (int attempt = 0; attempt < 100; ++attempt) {
        snprintf(name, size, ".%s.%u.%d.tmp", target, seed, attempt);
        int fd = openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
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

int16_t SaveMech(int dir) {
    if (strchr(Mech.Code, '/') != nullptr) {
        report("design code '%s' holds '/'; no file written outside the output directory", Mech.Code);
        return 1;
    }
    char target[TextLen + 8];
    snprintf(target, sizeof target, "%s.mec", Mech.Code);
    char temporary[sizeof target + 32];

    int fd = createTemporary(dir, target, temporary, sizeof temporary);
    if (fd < 0) {
        report("cannot create '%s': %s", target, strerror(errno));
        return 1;
    }
    // From here the temporary file exists; every failure ends on one path
    // that removes it.
    const char *failed = nullptr;
    int err = 0;
    FILE *out = fdopen(fd, "wb");
    if (out == nullptr) {
        failed = "create";
        err = errno;
        close(fd);
    } else {
        static MechFile file;
        layOut(&file);
        if (fwrite(file.bytes, 1, static_cast<size_t>(file.len), out) != static_cast<size_t>(file.len) ||
            fflush(out) != 0) {
            failed = "write";
            err = errno;
        }
        if (fclose(out) != 0 && failed == nullptr) {
            failed = "write";
            err = errno;
        }
    }
    // The file takes its name only once it is complete, so a failure never
    // leaves a half-written <Code>.mec and an earlier one stays as it was.
    if (failed == nullptr && renameat(dir, temporary, dir, target) != 0) {
        failed = "replace";
        err = errno;
    }
    if (failed != nullptr) {
        unlinkat(dir, temporary, 0);
        report("cannot %s '%s': %s", failed, target, strerror(err != 0 ? err : EIO));
        return 1;
    }
    return 0;
}
