// The header's value lines: one row per sheet line from the body type to the
// number of heat sinks, each giving one record field, as a whole word (a
// type line) or as a number. The run reads them by it, the printer writes
// them by it and the reverse run fills a sheet's description by it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "record/mech.h"
#include "sheet/decoders.h"
#include "sheet/layout.h"
#include "sheet/print.h"

struct HeaderLine {
    int line;                       // its sheet line
    int16_t rMech::*field;          // the record field it gives
    const char *listed;             // in the documents' table of lines
    const char *word;               // a type line: the whole text that gives 1; nullptr for a number line
    const char *zero;               // a type line: what the printer writes for 0
    bool SheetDescription::*flag;   // a type line: its value in a sheet's description
    const char *label;              // a number line: what the printer writes before the number
    const char *name;               // a number line: its name in the printer's messages
    int SheetDescription::*number;  // a number line: its value (0..65535; the record keeps 16 bits)
};
inline constexpr HeaderLine HeaderLines[] = {
    //  line           record field         listed                  word            zero        description                           label           name          description
    {BodyLine,         &rMech::Type,         "body type",            QuadWord,       "Biped",    &SheetDescription::quad,              nullptr,        nullptr,      nullptr},
    {TonsLine,         &rMech::Tons,         "tons",                 nullptr,        nullptr,    nullptr,                              "Tons: ",       "tons",       &SheetDescription::tons},
    {EngineLine,       &rMech::EngineType,   "engine",               XLWord,         "Fusion",   &SheetDescription::xlEngine,          nullptr,        nullptr,      nullptr},
    {HeatSinkTypeLine, &rMech::HeatSinkType, "heat sinks",           DoubleWord,     "Single",   &SheetDescription::doubleHeatSinks,   nullptr,        nullptr,      nullptr},
    {StructureLine,    &rMech::StructType,   "structure",            EndoSteelWord,  "Standard", &SheetDescription::endoSteel,         nullptr,        nullptr,      nullptr},
    {ArmourTypeLine,   &rMech::ArmourType,   "armour",               FerroFibreWord, "Standard", &SheetDescription::ferroFibre,        nullptr,        nullptr,      nullptr},
    {WalkLine,         &rMech::Walk,         "walk",                 nullptr,        nullptr,    nullptr,                              "Walk: ",       "walk",       &SheetDescription::walk},
    {JumpLine,         &rMech::Jump,         "jump",                 nullptr,        nullptr,    nullptr,                              "Jump: ",       "jump",       &SheetDescription::jump},
    {HeatSinksLine,    &rMech::HeatSinks,    "number of heat sinks", nullptr,        nullptr,    nullptr,                              "Heat sinks: ", "heat sinks", &SheetDescription::heatSinks},
};
constexpr int NumHeaderLines = sizeof HeaderLines / sizeof HeaderLines[0];

// The row of sheet line `line`, or -1 for a line that gives no value.
constexpr int headerLineIndex(int line) {
    for (int i = 0; i < NumHeaderLines; ++i)
        if (HeaderLines[i].line == line) return i;
    return -1;
}

// In line order after the origin and year, before the location lines, each
// row a type line or a number line whole.
constexpr bool headerLinesInOrder() {
    for (int i = 0; i < NumHeaderLines; ++i) {
        const HeaderLine &h = HeaderLines[i];
        if (h.line <= YearLine || h.line >= FirstLocationLine || (i > 0 && h.line <= HeaderLines[i - 1].line)) return false;
        const bool type = h.word != nullptr && h.zero != nullptr && h.flag != nullptr;
        const bool number = h.label != nullptr && h.name != nullptr && h.number != nullptr;
        if (type == number || h.listed == nullptr) return false;
    }
    return true;
}
static_assert(headerLinesInOrder(), "value lines in line order, each a type line or a number line");

// The record value of a value line's text.
inline int16_t headerValue(const HeaderLine &h, const char *text) {
    return h.word != nullptr ? getWord(text, h.word) : static_cast<int16_t>(ConvertString(text));
}
