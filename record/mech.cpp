// The process-wide mech record and item registry.
#include "record/mech.h"
#include "record/registry.h"

rMech Mech;
ItemRegistry Registry;
