// Fuzz target: arbitrary bytes as a mech file. Either the file is refused
// with a reason (malformed, or holding fields no sheet can give), or the
// sheet mec2mep prints for it converts back to exactly these bytes; the
// nearest sheet of a refused file still converts, to a file that differs
// only where a reason was given.
#include <cstring>
#include <string>

#include "convert.h"
#include "nearest.h"
#include "driver/reverse.h"
#include "output/mecfile.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
    MechFileView view;
    MechFileError error{};
    if (parseMechFile(data, size, &view, &error) != 0) {
        if (error.why[0] == 0) fuzz::breach("a malformed file was refused without a reason");
        return 0;
    }
    static MechSheet result;
    int refused = sheetFromMechFile(view, &result);
    if (refused != 0 && (result.problem.empty() || result.problem[0].why[0] == 0))
        fuzz::breach("a file was refused without a reason");
    std::string back;
    int status = fuzz::convertSheet(result.sheet, &back);
    if (refused == 0) {
        if (status != 0) fuzz::breach("the printed sheet does not convert");
        if (back != std::string(reinterpret_cast<const char *>(data), size))
            fuzz::breach("the printed sheet converts to another file");
    } else if (status != 0) {
        fuzz::breach("the nearest sheet does not convert");
    } else {
        MechFileView got;
        if (parseMechFile(reinterpret_cast<const unsigned char *>(back.data()), back.size(), &got, &error) != 0)
            fuzz::breach("the nearest sheet converts to a malformed file");
        std::string why = nearest::unreasoned(view, got, result.problem);
        if (!why.empty()) fuzz::breach("the nearest sheet's file differs without a reason:", why);
    }
    return 0;
}
