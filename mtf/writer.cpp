// The MTF writer: the keyed layout, sections in the order unit files list
// them, every slot line named by the MTF name table.
#include "mtf/writer.h"

#include <cstdio>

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
        // Unsigned, so that bytes from 128 up pass as DOS characters; as negative values they
        // would fall below 32 and be replaced.
        unsigned char c = static_cast<unsigned char>(dos[i]);
        if (c >= 32 && c != 127) continue;
        char why[160];
        snprintf(why, sizeof why, "offset %zu: %s byte %d cannot stand in a unit file's line; written as '?'",
                 offset + i, what, c);
        problems->push_back(why);
        // One byte replaces one byte, before the conversion to UTF-8, so `offset + i` stays right
        // for later bytes.
        dos[i] = '?';
    }
    return dosText(dos.data(), dos.size());
}

// `loc` indexes the table directly and must be 0 or more; callers handle a weapon without a
// location themselves. For LA a quad gives "Front Left Leg".
const char *sectionName(const MechFileView &v, int loc) {
    return v.type == 1 ? MtfSections[loc].quad : MtfSections[loc].biped;
}

}  // namespace

std::string mtfUnitOf(const MechFileView &v, std::vector<std::string> *problems) {
    size_t entries = 0;
    for (int n : v.slots) entries += static_cast<size_t>(n);
    const FileLayout layout = layoutOf(v.nameLen, v.codeLen, static_cast<size_t>(v.weapons), entries);
    const bool quad = v.type == 1;
    std::string out;
    // This must stay the first line: the reader refuses a file that opens with neither `chassis:`
    // nor `Version:`.
    line(out, "chassis:" + lineText(v.name, v.nameLen, layout.name, "name", problems));
    line(out, "model:" + lineText(v.code, v.codeLen, layout.code, "code", problems));
    line(out, "");
    line(out, quad ? "Config:Quad" : "Config:Biped");
    line(out, "TechBase:Inner Sphere");
    // Tech base 0 tells no year.
    if (v.techBase >= 1 && v.techBase <= MaxTechBase) line(out, "Era:" + number(TechBaseYears[v.techBase]));
    line(out, "Source:mec2mtf");
    line(out, "");
    line(out, "Mass:" + number(v.tons));
    // The rating is walk times tons: walk 4 at 75 tons gives "Engine:300".
    line(out, "Engine:" + number(static_cast<long>(v.walk) * v.tons) +
                  (v.types[TypeEngine] != 0 ? " XL Engine" : " Fusion Engine"));
    line(out, v.types[TypeStructure] != 0 ? "Structure:IS Endo Steel" : "Structure:IS Standard");
    line(out, "Myomer:Standard");
    line(out, "");
    line(out, "Heat Sinks:" + number(v.heatSinks) + (v.types[TypeHeatSink] != 0 ? " Double" : " Single"));
    line(out, "Walk MP:" + number(v.walk));
    line(out, "Jump MP:" + number(v.jump));
    line(out, "");
    line(out, v.types[TypeArmour] != 0 ? "Armor:Ferro-Fibrous(Inner Sphere)" : "Armor:Standard(Inner Sphere)");
    for (int loc : MtfSectionOrder)
        line(out, std::string(quad ? MtfSections[loc].quadArmour : MtfSections[loc].armour) + " Armor:" +
                      number(v.armour[loc]));
    // The rear entries are numbered from CTr, so LTr - CTr is 2 and picks "RTL".
    for (int a : {LTr, RTr, CTr}) line(out, std::string(MtfRearArmour[a - CTr]) + " Armor:" + number(v.armour[a]));
    line(out, "");
    line(out, "Weapons:" + number(v.weapons));
    for (int i = 0; i < v.weapons; ++i) {
        WeaponPlace p = weaponPlace(v, i);
        const MtfItem *item = mtfItemOf(ItemKind::Weapon, v.weapon[i].type, false);
        line(out, std::string(item->canonical) + ", " + (p.loc < 0 ? "None" : sectionName(v, p.loc)) +
                      (p.rear ? " (R)" : ""));
    }
    size_t slotAt = layout.slots;
    size_t at[NumLocations];
    // Offsets add up in location order, not in the order of the output. Each location takes one
    // byte and then its entries: after a location with 3 entries the next starts 1 + 3 * SlotEntry
    // further on.
    for (int loc = 0; loc < NumLocations; ++loc) {
        at[loc] = slotAt;
        slotAt += 1 + SlotEntry * static_cast<size_t>(v.slots[loc]);
    }
    for (int loc : MtfSectionOrder) {
        line(out, "");
        line(out, std::string(sectionName(v, loc)) + ":");
        std::vector<std::string> lines;
        for (int j = 0; j < v.slots[loc]; ++j) {
            const MechSlot &s = v.slot[loc][j];
            const KindRow *kind = classRow(s.Class);
            size_t offset = at[loc] + 1 + SlotEntry * static_cast<size_t>(j);
            // The heat sink type goes into the lookup because the slot alone does not tell it.
            const MtfItem *item = kind != nullptr ? mtfItemOf(kind->kind, s.Type, v.types[TypeHeatSink] != 0) : nullptr;
            if (item == nullptr) {
                char why[200];
                snprintf(why, sizeof why, "offset %zu: the '%s' slot in %s has no name in a unit file; left out", offset,
                         slotText(s) != nullptr ? slotText(s) : "?", locationCode(loc));
                problems->push_back(why);
                continue;
            }
            std::string name = item->canonical;
            if (statusIsRearFlag(s.Class) && s.Status == RearStatus) name += " (R)";
            // An item fills as many slot lines as it takes in a unit file.
            int repeat = kind->continued ? item->isSlots : 1;
            for (int k = 0; k < repeat; ++k) lines.push_back(name);
        }
        if (lines.size() > MtfSectionLines) {
            char why[200];
            // Built before the cut, so that it tells the full count: 14 lines are reported as 14,
            // then the last two go.
            snprintf(why, sizeof why, "offset %zu: the slots of %s fill %zu slot lines; a unit file's section holds %zu, "
                     "the rest are left out", at[loc], locationCode(loc), lines.size(), MtfSectionLines);
            problems->push_back(why);
            lines.resize(MtfSectionLines);
        }
        while (lines.size() < MtfSectionLines) lines.push_back(mtfItemOf(ItemKind::NullSlot, NullEmpty, false)->canonical);
        // Exactly 12 lines by now, cut or filled up with the empty slot's name.
        for (const std::string &l : lines) line(out, l);
    }
    return out;
}
