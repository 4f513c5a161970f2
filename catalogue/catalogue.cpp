// Catalogue tables are compile-time constants; this unit keeps them in one object.
#include "catalogue/catalogue.h"
