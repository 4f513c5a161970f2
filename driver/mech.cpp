// The process-wide mech record.
#include "driver/mech.h"

#include "catalogue/DATA1.h"

// Holds the one mech record that the whole process shares, and turns location and catalogue
// numbers into text.
rMech Mech;

const char *locationCode(int loc) {
    static const char *const Codes[NumLocations] = {"HD", "CT", "RT", "LT", "RA", "LA", "RL", "LL"};
    return loc >= 0 && loc < NumLocations ? Codes[loc] : "--";
}

// An unlisted class falls to the null rows; row is not checked, so callers must pass a valid one.
const char *critText(int cls, int row) {
    switch (cls) {
        case ClassWeapon: return WeaponRows[row].weapon;
        case ClassAmmo: return WeaponRows[row].ammo;
        case ClassEquipment: return EquipmentRows[row];
        case ClassActuator: return ActuatorRows[row];
        case ClassContinue: return ContinueRows[row];
        default: return NullRows[row].text;
    }
}
