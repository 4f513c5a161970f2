// Fuzz target: arbitrary bytes as an MTF unit file. The reader either
// refuses them with a line and a reason, or gives a sheet that the sheet
// printer printed whole and that converts into a well-formed mech file; it
// never crashes, and no input makes it loop (a pass over the bytes).
#include <cstring>
#include <string>
#include <vector>

#include "convert.h"
#include "mtf/sheet.h"
#include "output/mecfile.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
    std::string sheet;
    std::vector<std::string> reports;
    MtfError error{};
    if (mtfSheet(reinterpret_cast<const char *>(data), size, &sheet, &reports, &error) != 0) {
        if (error.line < 1 || error.why[0] == 0) fuzz::breach("a file was refused without its line and reason");
        if (!sheet.empty()) fuzz::breach("a refused file gave a sheet");
        return 0;
    }
    for (const std::string &r : reports)
        if (r.empty() || r.find('\n') != std::string::npos) fuzz::breach("a report that is not one line", r);
    std::string mec;
    if (fuzz::convertSheet(sheet, &mec) != 0) fuzz::breach("the sheet of a unit does not convert");
    MechFileView view;
    MechFileError bad{};
    if (parseMechFile(reinterpret_cast<const unsigned char *>(mec.data()), mec.size(), &view, &bad) != 0)
        fuzz::breach("the sheet of a unit converts to a malformed file", bad.why);
    return 0;
}
