// A mech file for people and scripts, as mecdump and the page show it: as
// readable text, as one JSON object or as the record sheet picture (SVG).
#pragma once

#include <cstddef>
#include <cstdio>

enum class DumpFormat { Text, Json, Svg };

// Prints the mech file named `name` in messages on `out` in `format`: a file
// of `size` bytes, of which `bytes` holds the first `len` (all of them, or at
// least MaxMechFile). A file that is not well formed gets one line on
// standard error naming the offset, nothing on `out`, and the result 1;
// otherwise 0.
int dumpMechFile(const char *name, const unsigned char *bytes, size_t len, size_t size, DumpFormat format, FILE *out);

// Prints the parsed mech file `view`, named `name` and `size` bytes long, on
// `out` in `format`. For a `terminal`, JSON strings hold no control character
// raw: C1 controls and DEL are \u escapes too, as C0 controls always are.
struct MechFileView;
void printMechFile(const char *name, size_t size, const MechFileView &view, DumpFormat format, bool terminal,
                   FILE *out);
