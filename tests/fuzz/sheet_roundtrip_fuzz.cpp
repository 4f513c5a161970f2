// Fuzz target: arbitrary bytes as a design sheet. Whatever mech file the
// converter makes of them, mec2mep must give it back as a sheet without a
// problem, and that sheet must convert to the identical file.
#include <cstring>
#include <string>

#include "convert.h"
#include "record/mech.h"
#include "driver/reverse.h"
#include "output/mecfile.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
    static Conversion run;  // large
    std::string first;
    if (fuzz::convertSheet(&run, std::string(reinterpret_cast<const char *>(data), size), &first) != 0) {
        // Only a code holding '/' is refused, and then no file is made.
        if (strchr(run.mech.Code, '/') == nullptr) fuzz::breach("the conversion failed");
        return 0;
    }
    MechFileView view;
    MechFileError error{};
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(first.data());
    if (parseMechFile(bytes, first.size(), &view, &error) != 0) fuzz::breach("malformed mech file:", error.why);
    static MechSheet result;
    if (sheetFromMechFile(view, &result) != 0) fuzz::breach("a converted file was refused:", result.problem[0].why.c_str());
    std::string second;
    if (fuzz::convertSheet(&run, result.sheet, &second) != 0) fuzz::breach("the printed sheet does not convert");
    if (second != first) fuzz::breach("the printed sheet converts to another file");
    return 0;
}
