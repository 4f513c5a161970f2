// mecdump's decoder: a mech file shown as readable text or as one JSON object.
#pragma once

#include <cstddef>
#include <cstdio>

// Prints the mech file `bytes` (named `name` in messages) on `out`, as text or
// as JSON. A file that is not well formed gets one line on standard error
// naming the offset, nothing on `out`, and the result 1; otherwise 0.
int dumpMechFile(const char *name, const unsigned char *bytes, size_t len, bool json, FILE *out);
