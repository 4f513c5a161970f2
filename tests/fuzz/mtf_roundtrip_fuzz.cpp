// Fuzz target: arbitrary bytes as a mech file that mec2mep accepts, through
// its MTF unit and back. The unit mec2mtf writes is a unit that mtf2mep
// reads unless mec2mtf says it does not convert back; converted back it
// gives these very bytes exactly when mec2mtf says nothing differs, and
// otherwise mec2mtf names what does.
#include <string>
#include <vector>

#include "convert.h"
#include "driver/mtf.h"
#include "driver/reverse.h"
#include "mtf/sheet.h"
#include "output/mecfile.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
    static MechFileView view;
    MechFileError error{};
    if (parseMechFile(data, size, &view, &error) != 0) return 0;
    static MechSheet sheetOfFile;
    if (sheetFromMechFile(view, &sheetOfFile) != 0) return 0;  // mec2mep refuses it
    std::string unit;
    std::vector<std::string> differences;
    int differs = mtfUnitChecked(view, &unit, &differences);
    if ((differs != 0) != !differences.empty()) fuzz::breach("mec2mtf's status and its lines disagree");
    // The way back, step by step as the programs take it.
    std::string sheet;
    std::vector<std::string> reports;
    MtfError bad{};
    if (mtfSheet(unit.data(), unit.size(), &sheet, &reports, &bad) != 0) {
        // A value no unit holds (tons without a row of internal structure):
        // mec2mtf writes the unit and says that it does not convert back.
        if (differs == 0) fuzz::breach("mtf2mep refuses the unit mec2mtf wrote, and mec2mtf says nothing", bad.why);
        return 0;
    }
    std::string back;
    if (fuzz::convertSheet(sheet, &back) != 0) fuzz::breach("the unit's sheet does not convert");
    bool same = back == std::string(reinterpret_cast<const char *>(data), size);
    if (same != (differs == 0))
        fuzz::breach(same ? "mec2mtf names differences of a file that comes back"
                          : "a file that does not come back, and mec2mtf says nothing");
    return 0;
}
