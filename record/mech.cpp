// The process-wide mech record.
#include "record/mech.h"

rMech Mech;
