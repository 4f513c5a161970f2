// The reverse run: the field checks, the weapon list match and the line
// layout in their order, then the sheet printed from what they found.
#include "driver/reverse.h"

#include <memory>

#include "driver/reverse_work.h"
#include "sheet/header.h"
#include "sheet/print.h"

namespace {

using namespace reverse;

// Where the file's parts stand.
void locate(Work &w) {
    const MechFileView &v = *w.v;
    size_t entries = 0;
    for (int n : v.slots) entries += static_cast<size_t>(n);
    w.layout = layoutOf(v.nameLen, v.codeLen, static_cast<size_t>(v.weapons), entries);
    w.slotAt[0] = w.layout.slots;
    for (int loc = 1; loc < NumLocations; ++loc)
        w.slotAt[loc] = w.slotAt[loc - 1] + 1 + SlotEntry * static_cast<size_t>(v.slots[loc - 1]);
}

// The file's byte of a record field: a header number or a type code.
int fileByte(const MechFileView &v, int16_t rMech::*field) {
    const int header = headerIndex(field);
    return header >= 0 ? v.*HeaderFields[header].view : v.types[typeCode(field)];
}

// The header's values as the sheet gives them: a type code of 1 or more as
// its word (the code reported when more than 1), a header number as its
// word only when 1 (the body type), and the tons that give the XL Engine
// slots their size.
void header(const Work &w, SheetDescription &d) {
    const MechFileView &v = *w.v;
    d.title = "Design sheet made by mec2mep from a mech file";
    d.techBase = v.techBase;
    for (const HeaderLine &h : HeaderLines) {
        const int b = fileByte(v, h.field);
        if (h.flag != nullptr)
            d.*h.flag = typeCode(h.field) >= 0 ? b != 0 : b == 1;
        else
            d.*h.number = b;
    }
    d.tons = static_cast<uint16_t>(w.tons);
    for (int i = 0; i < NumArmour; ++i) d.armour[i] = v.armour[i];
    for (int i = 0; i < NumLocations; ++i) d.structure[i] = v.structure[i];
}

// The run's working state, large: one on the heap for each run.
struct Reverse {
    Work w;
    SheetDescription d;
    Line crit[MaxAllLines];
};

}  // namespace

int sheetFromMechFile(const MechFileView &v, MechSheet *result) {
    std::unique_ptr<Reverse> run(new Reverse());
    Work &w = run->w;
    learnItemLines(&w.items);
    w.v = &v;
    w.result = result;
    result->problem.clear();
    result->sheet.clear();
    locate(w);

    SheetDescription &d = run->d;
    nameAndCode(w, &d.code, &d.name);
    if (v.type > 1) problem(w, headerOffset(w.layout, headerField(&rMech::Type)), "body type %d cannot be expressed on a sheet (a sheet gives 0 or 1)", v.type);
    checkSlots(w);
    weapons(w);
    extras(w);
    blocks(w);
    Line *crit = run->crit;
    int n = droppedLines(w, crit, criticalLines(w, crit, MaxAllLines));
    armCodes(w);  // from the slots whose lines the converter takes
    droppedFlags(w, crit, n);
    sortProblems(*result);

    header(w, d);
    d.crits = n;
    for (int i = 0; i < n; ++i) d.crit[i] = SheetCrit{crit[i].loc, crit[i].number, crit[i].text};
    printSheet(d, &result->sheet);
    return result->problem.empty() ? 0 : 1;
}
