// Fuzz target: arbitrary bytes as a mech file for mecdump, shown as text, as
// JSON and as SVG. It must never crash, and must refuse or show every input
// alike; the JSON of a file it shows must parse back.
#define JSON_NOEXCEPTION
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mecdump/dump.h"
#include "base/console.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
    static FILE *null = fopen("/dev/null", "w");
    int text = dumpMechFile("f.mec", data, size, size, DumpFormat::Text, null);
    int svg = dumpMechFile("f.mec", data, size, size, DumpFormat::Svg, null);
    char *json = nullptr;
    size_t len = 0;
    FILE *mem = open_memstream(&json, &len);
    int asJson = dumpMechFile("f.mec", data, size, size, DumpFormat::Json, mem);
    fclose(mem);
    if (text != asJson || svg != asJson) abort();
    if (asJson == 0 && !nlohmann::json::accept(json, json + len)) abort();
    free(json);
    return 0;
}
