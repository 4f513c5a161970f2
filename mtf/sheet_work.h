// The work of one unit's sheet, shared by its two halves: the header values
// (mtf/header.cpp) and the critical lines (mtf/crits.cpp). A Work is the
// value of one call of unitSheet; nothing of it outlives that call.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/mtfnames.h"
#include "mtf/sheet.h"

namespace mtfsheet {

// The names of a unit's slot and weapon lines already looked up: a unit
// names most items on several lines. Each place holds the last name whose
// hash led to it; the names are views of the unit's texts.
struct NameMemo {
    static constexpr size_t Places = 64;  // a power of two
    std::string_view name[Places];
    MtfName found[Places];
};

struct Work {
    const MtfUnit *unit;
    UnitSheet *out;
    MtfError *error;
    bool clanUnit = false;  // Clan or Mixed (Clan chassis): its items without a prefix are Clan builds
    bool clanTech = false;  // Clan or Mixed: the unit's line names its Clan items
    bool xl = false;
    size_t techLine = 0;    // index of the unit's tech base report, when clanTech
    int listed[Weaps][NumSections] = {};  // weapons the weapons block names, by row and location
    int weaponsOnSlots[Weaps][NumSections] = {};
    int weaponItems = 0;
    NameMemo names{};
};

// lookUpMtfName of `name` for this unit, through the unit's memo.
MtfName nameOf(Work &w, std::string_view name);

// One report line of `kind`, counted in the sheet's losses.
void reportLine(Work &w, MtfLoss kind, const char *format, ...) __attribute__((format(printf, 3, 4)));

// Sets the error of the line `line` and gives 1.
int fail(Work &w, long line, const char *format, ...) __attribute__((format(printf, 3, 4)));

// Whether `text` holds `word`, or starts with it, without regard to case.
bool holds(const std::string &text, const char *word);
bool startsWith(const std::string &text, const char *word);

// The whole number that `text` starts with (after blanks), into `value`;
// false when it starts with no digit or the number exceeds `max`.
bool leadingNumber(const std::string &text, long max, long *value, size_t *end = nullptr);

// The section name of location `s` as the unit's file writes it.
const char *sectionName(const Work &w, int s);

// Header values, in the order the sheet holds them; each gives 0, or 1 with
// the error set for a value that is no value of its kind.
void nameAndCode(Work &w);
int techBase(Work &w);
int body(Work &w);
int construction(Work &w);  // tons, engine, gyro, cockpit, heat sinks, walk and jump
void structureAndArmourTypes(Work &w);
int armourValues(Work &w);
void internalStructure(Work &w);

// The weapons the weapons block names; the 78 critical lines from the slot
// lines (after the block is read: it tells where a split item stands), then the weapons block checked
// against the weapons they place.
void weaponsListed(Work &w);
void criticalLines(Work &w);
void crossCheck(Work &w);

}  // namespace mtfsheet
