// The conversion run over the design sheet's line layout.
#include "driver/run.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "driver/mech.h"
#include "output/alloc.h"
#include "output/writer.h"
#include "sheet/classifier.h"
#include "sheet/decoders.h"
#include "sheet/reader.h"

namespace {

constexpr int LineSize = 40;  // a header or location line, terminator included

// The run's line buffers; each holds one sheet line.
struct SheetLines {
    char String[160];  // every line the run does not use
    char Name[LineSize], Origin[LineSize], TechBase[LineSize], Type[LineSize], Tons[LineSize];
    char EngineType[LineSize], HeatSinkType[LineSize], StructType[LineSize], ArmourType[LineSize];
    char Walk[LineSize], Jump[LineSize], HS[LineSize];
    char HD[LineSize], LA[LineSize], LT[LineSize], LTr[LineSize], CT[LineSize], CTr[LineSize];
    char RT[LineSize], RTr[LineSize], RA[LineSize], LL[LineSize], RL[LineSize];
    char M[20];  // the count line
    char Crits[CritLines][30];
    int nameLen;  // length of the name line as read
};

SheetLines Lines;
SheetStream Sheet;

template <int N>
int readLine(char (&buffer)[N]) {
    return readString(buffer, N, &Sheet);
}

void skipLines(int n) {
    for (int i = 0; i < n; ++i) readLine(Lines.String);
}

// Sheet lines 1 to 34: the header and the location lines.
void readHeader() {
    SheetLines &l = Lines;
    readLine(l.String);
    l.nameLen = readLine(l.Name) - 1;
    skipLines(6);
    readLine(l.Origin);
    readLine(l.TechBase);
    readLine(l.Type);
    readLine(l.Tons);
    readLine(l.EngineType);
    readLine(l.HeatSinkType);
    readLine(l.StructType);
    readLine(l.ArmourType);
    readLine(l.Walk);
    readLine(l.Jump);
    readLine(l.HS);
    skipLines(4);
    char *locations[] = {l.HD, l.LA, l.LT, l.LTr, l.CT, l.CTr, l.RT, l.RTr, l.RA, l.LL, l.RL};
    for (char *line : locations) readString(line, LineSize, &Sheet);
}

void decodeLocations() {
    SheetLines &l = Lines;
    // Armour entries in armour index order, structure in location index order.
    const char *armour[NumArmour] = {l.HD, l.CT, l.RT, l.LT, l.RA, l.LA, l.RL, l.LL, l.CTr, l.RTr, l.LTr};
    for (int i = 0; i < NumArmour; ++i) Mech.Armour[i] = getArmour(armour[i]);
    for (int i = 0; i < NumLocations; ++i) Mech.Struct[i] = getStruct(armour[i]);
}

// The header fields, in the order the record has always been completed.
void decodeHeader() {
    SheetLines &l = Lines;
    Mech.TechBase = getTechBase(l.Origin, l.TechBase);
    // Both texts are cut from the name line, which holds what the record's texts hold.
    static_assert(sizeof l.Name == sizeof Mech.Code && sizeof l.Name == sizeof Mech.Name);
    snprintf(Mech.Code, sizeof Mech.Code, "%s", getCode(l.Name));
    snprintf(Mech.Name, sizeof Mech.Name, "%s", getName(l.Name, l.nameLen));
    consoleLine("%s %s\n", Mech.Code, Mech.Name);
    Mech.Type = getType(l.Type);
    Mech.Tons = static_cast<int16_t>(ConvertString(l.Tons));
    Mech.Walk = static_cast<int16_t>(ConvertString(l.Walk));
    Mech.Jump = static_cast<int16_t>(ConvertString(l.Jump));
    Mech.HeatSinks = static_cast<int16_t>(ConvertString(l.HS));
    Mech.EngineType = getEngine(l.EngineType);
    Mech.GyroType = Mech.CockPitType = Mech.SensorType = Mech.MyomerType = 0;
    Mech.StructType = getStructType(l.StructType);
    Mech.ArmourType = getArmourType(l.ArmourType);
    Mech.HeatSinkType = getHeatSink(l.HeatSinkType);
    Mech.NullSigType = Mech.HatchetType = Mech.BAPType = Mech.ECMType = 0;
    Mech.CompType = Mech.ARTType = Mech.CaseType = Mech.CaseLoc = 0;
}

}  // namespace

void resetConversion() {
    Mech = rMech{};
    Registry = ItemRegistry{};
}

bool isRecognised(const CritLine &line) {
    const Classified &c = line.what;
    if (c.kind != ItemKind::None) return true;
    const char *item = strlen(line.text) > 7 ? line.text + 7 : "";
    if (item[strspn(item, " ")] == 0) return true;
    return c.number == 0 && isItemText(item);
}

int readDesign(const char *sheetPath, SheetOutcome *outcome) {
    resetConversion();
    if (openSheet(&Sheet, sheetPath) != 0) {
        report("cannot open '%s': %s", sheetPath, strerror(errno));
        return 1;
    }
    readHeader();
    decodeLocations();

    readLine(Lines.M);
    int16_t count = static_cast<int16_t>(ConvertString(Lines.M));
    consoleLine("%d\n", count);
    skipLines(count > 0 ? count : 0);
    skipLines(3);
    long firstCrit = Sheet.line;
    for (auto &crit : Lines.Crits) readLine(crit);
    closeSheet(&Sheet);
    if (Sheet.error != 0) {
        report("cannot read '%s': %s", sheetPath, strerror(Sheet.error));
        return 1;
    }

    if (outcome != nullptr) outcome->unrecognised = 0;
    for (int row = 0; row < CritLines; ++row) {
        CritLine line;
        line.sheetLine = firstCrit + row;
        memcpy(line.text, Lines.Crits[row], sizeof line.text);
        readCrit(Lines.Crits[row], &line.what);
        if (outcome != nullptr) {
            outcome->crits[row] = line;
            if (!isRecognised(line)) ++outcome->unrecognised;
        }
    }
    decodeHeader();
    allocCrits();
    consoleLine("%d", Registry.Weapons);
    for (int loc = 0; loc < NumLocations; ++loc) consoleLine(">%d\n", Mech.CritSlot[loc]);
    return 0;
}

int convertDesign(const char *name) {
    consoleClear();
    // The sheet's name has no length limit of its own: the system's applies.
    size_t nameLen = strlen(name);
    char *path = static_cast<char *>(malloc(nameLen + sizeof ".mep"));
    if (path == nullptr) {
        report("%s", strerror(ENOMEM));
        return 1;
    }
    memcpy(path, name, nameLen);
    memcpy(path + nameLen, ".mep", sizeof ".mep");
    int status = readDesign(path);
    free(path);
    return status != 0 ? status : SaveMech();
}
