// The MTF writer: the keyed layout, sections in the order unit files list
// them, every slot line named by the MTF name table.
#include "mtf/writer.h"

#include <cstdio>

#include "base/formatter.h"
#include "base/text.h"
#include "catalogue/mtfnames.h"
#include "mtf/unit.h"
#include "output/format.h"
#include "sheet/decoders.h"

namespace {

// Turns a parsed mech file into the text of a unit file, built up line by line in one string. The
// layout offsets are worked out first, because each loss is reported by its place in the mech
// file. Values go out first, then armour, weapons and the slot sections. A control byte, a
// nameless slot or an overfull section adds a line to `problems` and the writing goes on, so the
// caller gets a text even when something was lost.
constexpr int TypeEngine = typeCode(&rMech::EngineType), TypeStructure = typeCode(&rMech::StructType),
              TypeArmour = typeCode(&rMech::ArmourType), TypeHeatSink = typeCode(&rMech::HeatSinkType);

void line(std::string &out, const std::string &text) {
    out += text;
    out += '\n';
}

// 24 bytes hold the longest 64-bit value: 20 characters with its sign, and the terminator.
std::string number(long n) {
    char buffer[24];
    snprintf(buffer, sizeof buffer, "%ld", n);
    return buffer;
}

// A text of the file as UTF-8 for one line: control bytes cannot stand in it.
std::string lineText(const char *bytes, size_t len, size_t offset, const char *what, std::vector<std::string> *problems) {
    std::string dos(bytes, len);
    for (size_t i = 0; i < dos.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(dos[i]);
        if (c >= 32 && c != 127) continue;
        problems->push_back(formatString("offset %zu: %s byte %d cannot stand in a unit file's line; written as '?'",
                                         offset + i, what, c));
        dos[i] = '?';
    }
    return dosText(dos.data(), dos.size());
}

// `loc` indexes the table directly and must be 0 or more; callers handle a weapon without a
// location themselves. For LA a quad gives "Front Left Leg".
const char *sectionName(const MechFileView &v, int loc) {
    return v.type == 1 ? MtfSections[loc].quad : MtfSections[loc].biped;
}

// Where published units have their fixed systems: rows of the actuator
// table by slot line, -1 where an item stands.
constexpr int8_t Free = -1, ActShoulder = 0, ActUpperArm = 1, ActLowerArm = 2, ActHand = 3, ActHip = 4,
                 ActUpperLeg = 5, ActLowerLeg = 6, ActFoot = 7, ActGyro = 9, ActLifeSupport = 10, ActCockpit = 11,
                 ActSensors = 12;
static_assert(sameText(ActuatorRows[ActShoulder], "Shoulder") && sameText(ActuatorRows[ActHand], "Hand") &&
                  sameText(ActuatorRows[ActHip], "Hip") && sameText(ActuatorRows[ActFoot], "Foot") &&
                  sameText(ActuatorRows[ActGyro], "Gyro") && sameText(ActuatorRows[ActLifeSupport], "Life Support") &&
                  sameText(ActuatorRows[ActCockpit], "CockPit") && sameText(ActuatorRows[ActSensors], "Sensors"),
              "the fixed systems' places name rows of the actuator table");
constexpr int8_t HeadPlaces[] = {ActLifeSupport, ActSensors, ActCockpit, Free, ActSensors, ActLifeSupport};
constexpr int8_t CentrePlaces[] = {ActEngine, ActEngine, ActEngine, ActGyro, ActGyro,
                                   ActGyro,   ActGyro,   ActEngine, ActEngine, ActEngine};
constexpr int8_t SidePlaces[] = {ActXLEngine, ActXLEngine, ActXLEngine, ActXLEngine, ActXLEngine, ActXLEngine};
constexpr int8_t ArmPlaces[] = {ActShoulder, ActUpperArm, ActLowerArm, ActHand};
constexpr int8_t LegPlaces[] = {ActHip, ActUpperLeg, ActLowerLeg, ActFoot};

struct Places {
    const int8_t *row;
    size_t n;
};

Places placesOf(int loc, bool quad) {
    switch (loc) {
        case HD: return {HeadPlaces, sizeof HeadPlaces};
        case CT: return {CentrePlaces, sizeof CentrePlaces};
        case RT:
        case LT: return {SidePlaces, sizeof SidePlaces};
        case RA:
        case LA: return quad ? Places{LegPlaces, sizeof LegPlaces} : Places{ArmPlaces, sizeof ArmPlaces};
        default: return {LegPlaces, sizeof LegPlaces};
    }
}

// One slot of the file as the lines of a unit's section: its name, and how
// many lines it fills.
struct SlotLines {
    std::string name;
    int lines;
    int fixedRow;  // the actuator row of a fixed system, else -1
};

// The section's lines with the fixed systems where published units have
// them and the items in the lines left, in the file's order; false when
// the items do not fit there within the location's slots (the lines then
// follow the file's order).
bool usualPositions(int loc, bool quad, const std::vector<SlotLines> &slots, std::vector<std::string> *out) {
    const size_t real = static_cast<size_t>(Locations[loc].slots);
    std::vector<std::string> at(real);
    std::vector<bool> taken(slots.size(), false);
    const Places places = placesOf(loc, quad);
    for (size_t p = 0; p < places.n && p < real; ++p) {
        if (places.row[p] == Free) continue;
        for (size_t j = 0; j < slots.size(); ++j)
            if (!taken[j] && slots[j].fixedRow == places.row[p]) {
                at[p] = slots[j].name;
                taken[j] = true;
                break;
            }
    }
    for (size_t j = 0; j < slots.size(); ++j) {
        if (taken[j]) continue;
        const size_t k = static_cast<size_t>(slots[j].lines);
        size_t q = 0;
        for (; q + k <= real; ++q) {
            size_t e = 0;
            while (e < k && at[q + e].empty()) ++e;
            if (e == k) break;
        }
        if (q + k > real) return false;
        for (size_t e = 0; e < k; ++e) at[q + e] = slots[j].name;
    }
    const std::string empty = mtfItemOf(ItemKind::NullSlot, NullEmpty, false)->canonical;
    out->clear();
    for (std::string &l : at) out->push_back(l.empty() ? empty : l);
    return true;
}

// The identification, the tech base and the construction lines.
void headerLines(const MechFileView &v, const FileLayout &layout, std::string &out, std::vector<std::string> *problems) {
    line(out, "chassis:" + lineText(v.name, v.nameLen, layout.name, "name", problems));
    line(out, "model:" + lineText(v.code, v.codeLen, layout.code, "code", problems));
    line(out, "");
    line(out, v.type == 1 ? "Config:Quad" : "Config:Biped");
    // Tech base 0, which the bridge gives Clan and Mixed units, comes back as a Clan unit's.
    const bool inner = v.techBase >= 1 && v.techBase <= MaxTechBase;
    line(out, inner ? "TechBase:Inner Sphere" : "TechBase:Clan");
    line(out, "Era:" + number(inner ? TechBaseYears[v.techBase] : TechBaseYears[2]));
    line(out, "Source:mec2mtf");
    // The game's items are all of the standard rules.
    line(out, "Rules Level:2");
    line(out, "");
    line(out, "Mass:" + number(v.tons));
    line(out, "Engine:" + number(static_cast<long>(v.walk) * v.tons) +
                  (v.types[TypeEngine] != 0 ? " XL Engine" : " Fusion Engine"));
    line(out, v.types[TypeStructure] != 0 ? "Structure:IS Endo Steel" : "Structure:IS Standard");
    line(out, "Myomer:Standard");
    line(out, "");
    line(out, "Heat Sinks:" + number(v.heatSinks) + (v.types[TypeHeatSink] != 0 ? " Double" : " Single"));
    line(out, "Walk MP:" + number(v.walk));
    line(out, "Jump MP:" + number(v.jump));
}

void armourLines(const MechFileView &v, std::string &out) {
    const bool quad = v.type == 1;
    line(out, v.types[TypeArmour] != 0 ? "Armor:Ferro-Fibrous(Inner Sphere)" : "Armor:Standard(Inner Sphere)");
    for (int loc : MtfSectionOrder)
        line(out, std::string(quad ? MtfSections[loc].quadArmour : MtfSections[loc].armour) + " Armor:" +
                      number(v.armour[loc]));
    for (int a : {LTr, RTr, CTr}) line(out, std::string(MtfRearArmour[a - CTr]) + " Armor:" + number(v.armour[a]));
}

// The block names each weapon by its display name, the first spelling.
void weaponsBlock(const MechFileView &v, std::string &out) {
    line(out, "Weapons:" + number(v.weapons));
    for (int i = 0; i < v.weapons; ++i) {
        WeaponPlace p = weaponPlace(v, i);
        const MtfItem *item = mtfItemOf(ItemKind::Weapon, v.weapon[i].type, false);
        const std::string spellings = item->spellings;
        line(out, spellings.substr(0, spellings.find('|')) + ", " + (p.loc < 0 ? "None" : sectionName(v, p.loc)) +
                      (p.rear ? " (R)" : ""));
    }
}

// The section of `loc`, whose slot list stands at `at` in the mech file.
void sectionLines(const MechFileView &v, int loc, size_t at, std::string &out, std::vector<std::string> *problems) {
    line(out, "");
    line(out, std::string(sectionName(v, loc)) + ":");
    std::vector<std::string> lines;
    std::vector<SlotLines> slots;
    for (int j = 0; j < v.slots[loc]; ++j) {
        const MechSlot &s = v.slot[loc][j];
        const KindRow *kind = classRow(s.Class);
        size_t offset = at + 1 + SlotEntry * static_cast<size_t>(j);
        const MtfItem *item = kind != nullptr ? mtfItemOf(kind->kind, s.Type, v.types[TypeHeatSink] != 0) : nullptr;
        if (item == nullptr) {
            problems->push_back(formatString("offset %zu: the '%s' slot in %s has no name in a unit file; left out",
                                             offset, slotText(s) != nullptr ? slotText(s) : "?", locationCode(loc)));
            continue;
        }
        std::string name = item->canonical;
        if (statusIsRearFlag(s.Class) && s.Status == RearStatus) name += " (R)";
        // An item fills as many slot lines as it takes in a unit file.
        int repeat = kind->continued ? item->isSlots : 1;
        for (int k = 0; k < repeat; ++k) lines.push_back(name);
        slots.push_back({name, repeat, kind->kind == ItemKind::Fixed ? static_cast<int>(s.Type) : -1});
    }
    if (lines.size() <= MtfSectionLines) usualPositions(loc, v.type == 1, slots, &lines);
    if (lines.size() > MtfSectionLines) {
        problems->push_back(formatString("offset %zu: the slots of %s fill %zu slot lines; a unit file's section "
                                         "holds %zu, the rest are left out",
                                         at, locationCode(loc), lines.size(), MtfSectionLines));
        lines.resize(MtfSectionLines);
    }
    while (lines.size() < MtfSectionLines) lines.push_back(mtfItemOf(ItemKind::NullSlot, NullEmpty, false)->canonical);
    for (const std::string &l : lines) line(out, l);
}

}  // namespace

std::string mtfUnitOf(const MechFileView &v, std::vector<std::string> *problems) {
    size_t entries = 0;
    for (int n : v.slots) entries += static_cast<size_t>(n);
    const FileLayout layout = layoutOf(v.nameLen, v.codeLen, static_cast<size_t>(v.weapons), entries);
    std::string out;
    headerLines(v, layout, out, problems);
    line(out, "");
    armourLines(v, out);
    line(out, "");
    weaponsBlock(v, out);
    size_t slotAt = layout.slots;
    size_t at[NumLocations];
    for (int loc = 0; loc < NumLocations; ++loc) {
        at[loc] = slotAt;
        slotAt += 1 + SlotEntry * static_cast<size_t>(v.slots[loc]);
    }
    for (int loc : MtfSectionOrder) sectionLines(v, loc, at[loc], out, problems);
    return out;
}
