// The record sheet of a mech file as one SVG picture: header facts, the eight
// locations laid out as a body with their armour and every critical slot, and
// the weapon list. The picture is built as a string and nothing else, so the
// same code serves mecdump and the page (compiled to WebAssembly).
#pragma once

#include <cstddef>
#include <string>

#include "output/mecfile.h"

// The SVG document of the parsed mech file `view`: one page (viewBox 800 x
// 1100, fits A4 and Letter), plain shapes and texts, no scripts, no external
// references. Every text from the file is escaped, so any bytes give
// well-formed XML. Counts beyond the record's limits are clamped.
std::string renderSvg(const MechFileView &view);

// `len` DOS bytes as XML character data: code page 437 decoded to UTF-8, the
// five markup characters as entities, and each control byte (below 32, and
// 127) in caret form: byte 1 is "^A", 27 "^[", 127 "^?".
std::string xmlText(const char *bytes, size_t len);
