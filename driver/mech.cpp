// The process-wide mech record.
#include "driver/mech.h"

rMech Mech;

const char *locationCode(int loc) {
    static const char *const Codes[NumLocations] = {"HD", "CT", "RT", "LT", "RA", "LA", "RL", "LL"};
    return loc >= 0 && loc < NumLocations ? Codes[loc] : "--";
}
