// A unit's slot lines put on a design sheet: the runs of one name in each
// location, the two pieces of an item split over neighbouring locations
// joined into one, then the 78 critical lines in the sheet's order, and the
// weapons block checked against what they place.
#include <cstdio>
#include <cstring>

#include "base/formatter.h"
#include "catalogue/lookup.h"
#include "record/mech.h"
#include "mtf/sheet_work.h"

namespace mtfsheet {

namespace {

// A run of slot lines of one name in one location.
struct Run {
    int loc;
    int first, length;           // slot index of its first line (from 0), lines
    std::string_view name;
    MtfName m;
    int partial = 0;             // lines of the piece that is not a whole item, 0 when none
    bool partialFirst = false;   // that piece stands first in the run, else last
    int partner = -1;            // the run holding the rest of that item, or -1
    bool home = false;           // the item's numbered line stands in this run's piece
};

// The critical lines as they come: the runs of every location, and what
// the unit's Clan items are.
struct Plan {
    std::vector<Run> runs;
    size_t begin[NumLocations + 1];  // runs of location l: begin[l] .. begin[l + 1]
    std::vector<std::pair<std::string, int>> clanItems;  // catalogue name, items
};

bool itemRun(const Run &r) { return r.m.item != nullptr && kindRow(r.m.item->kind)->continued; }

// The locations an item may continue into: a side torso beside the centre
// torso, an arm or a leg beside its side torso.
bool neighbours(int a, int b) {
    auto pair = [a, b](int x, int y) { return (a == x && b == y) || (a == y && b == x); };
    return pair(CT, RT) || pair(CT, LT) || pair(RT, RA) || pair(LT, LA) || pair(RT, RL) || pair(LT, LL);
}

void slotRange(char *out, size_t size, int first, int last) {
    if (first == last)
        formatText(out, size, "slot %d", first);
    else
        formatText(out, size, "slots %d-%d", first, last);
}

// A name and how many items a run of it holds: "ISMediumLaser x3".
std::string items(std::string_view name, int count) {
    std::string text(name);
    return count == 1 ? text : text + " x" + std::to_string(count);
}

void addCrit(SheetDescription &d, int loc, int number, const char *text) {
    SheetCrit &c = d.crit[d.crits++];
    c.loc = loc;
    c.number = number;
    c.text = text;
}

// The spelling of an empty slot that tools write.
const char EmptySpelling[] = "-Empty-";

const char *emptyText() { return sheetItemText(ItemKind::NullSlot, NullEmpty, false); }

// The runs of one name in the real slots of every location.
void runsOf(Work &w, Plan &p) {
    const MtfUnit &u = *w.unit;
    for (int loc = 0; loc < NumLocations; ++loc) {
        p.begin[loc] = p.runs.size();
        const std::vector<MtfSlotLine> &slots = u.slots[loc];
        const int real = Locations[loc].slots;
        const int n = static_cast<int>(slots.size()) < real ? static_cast<int>(slots.size()) : real;
        for (int i = 0; i < n;) {
            Run r{loc, i, 1, slots[i].name, nameOf(w, slots[i].name)};
            while (i + r.length < n && slots[i + r.length].name == slots[i].name) ++r.length;
            if (itemRun(r)) {
                r.partial = r.length % r.m.slots;
                r.partialFirst = r.partial > 0 && r.first == 0 && r.length > r.m.slots;
            }
            p.runs.push_back(r);
            i += r.length;
        }
    }
    p.begin[NumLocations] = p.runs.size();
}

// Weapons of `item` the slot lines place whole in `loc`.
int wholeIn(const Plan &p, const MtfItem *item, int loc) {
    int n = 0;
    for (size_t i = p.begin[loc]; i < p.begin[loc + 1]; ++i)
        if (p.runs[i].m.item == item) n += p.runs[i].length / p.runs[i].m.slots;
    return n;
}

// Two pieces of one item in neighbouring locations whose lines add up to
// the item's are one item: it stands in the location the weapons block
// names for it, or, where the block names neither or both, in the one that
// holds more of its lines.
void joinSplits(Work &w, Plan &p) {
    for (size_t i = 0; i < p.runs.size(); ++i) {
        Run &a = p.runs[i];
        if (a.partial == 0 || a.partner >= 0) continue;
        for (size_t j = i + 1; j < p.runs.size(); ++j) {
            Run &b = p.runs[j];
            if (b.partner >= 0 || b.partial == 0 || b.m.item != a.m.item || b.m.slots != a.m.slots ||
                a.partial + b.partial != a.m.slots || !neighbours(a.loc, b.loc))
                continue;
            a.partner = static_cast<int>(j);
            b.partner = static_cast<int>(i);
            bool inA = false, inB = false;
            if (a.m.item->kind == ItemKind::Weapon) {
                const int row = a.m.item->row;
                inA = w.listed[row][a.loc] > wholeIn(p, a.m.item, a.loc);
                inB = w.listed[row][b.loc] > wholeIn(p, b.m.item, b.loc);
            }
            bool homeA = inA != inB ? inA : a.partial >= b.partial;
            a.home = homeA;
            b.home = !homeA;
            break;
        }
    }
}

// The first and last slot numbers (from 1) of a run's partial piece.
void partialRange(const Run &r, int *first, int *last) {
    *first = (r.partialFirst ? r.first : r.first + r.length - r.partial) + 1;
    *last = *first + r.partial - 1;
}

// The catalogue's name of an item's row, for the line naming the Clan items.
std::string catalogueName(const MtfItem &item) {
    std::string name;
    if (item.kind == ItemKind::Weapon) name = ShortWeap[item.row];
    else if (item.kind == ItemKind::Ammunition) name = ShortAmmo[item.row];
    else name = item.spellings, name = name.substr(0, name.find('|'));
    size_t from = name.find_first_not_of(' '), to = name.find_last_not_of(' ');
    return from == std::string::npos ? name : name.substr(from, to - from + 1);
}

void noteClanItem(Plan &p, const MtfItem &item, int count) {
    std::string name = catalogueName(item);
    for (auto &c : p.clanItems)
        if (c.first == name) return void(c.second += count);
    p.clanItems.push_back({name, count});
}

// A Clan build on the row of the Inner Sphere item of the same name: where
// the unit has it, and a line where its slots or shots differ.
void clanBuild(Work &w, Plan &p, const Run &r, int count) {
    const MtfItem &item = *r.m.item;
    const bool clan = r.m.tech == MtfTech::Clan || (r.m.tech == MtfTech::Unit && w.clanUnit);
    if (!clan || item.kind == ItemKind::Fixed || item.kind == ItemKind::NullSlot) return;
    const char *where = sectionName(w, r.loc);
    char range[32];
    slotRange(range, sizeof range, r.first + 1, r.first + r.length);
    if (!w.clanTech)
        reportLine(w, MtfLoss::Clan, "%s %s: %s is a Clan item on an Inner Sphere unit; it takes the catalogue row of "
                   "the same item", where, range, items(r.name, count).c_str());
    else
        noteClanItem(p, item, count);
    if (item.clanSlots != 0 && item.clanSlots != item.isSlots)
        reportLine(w, MtfLoss::Clan, "%s %s: %s: the Clan build takes %d slot%s, the Inner Sphere one of its row %d",
                   where, range, items(r.name, count).c_str(), item.clanSlots, item.clanSlots == 1 ? "" : "s",
                   item.isSlots);
    const int shots = item.kind == ItemKind::Ammunition ? clanShots(item.row) : 0;
    if (shots != 0)
        reportLine(w, MtfLoss::Clan, "%s %s: %s: the Clan build holds %d shots a ton, the Inner Sphere row the game "
                   "gives it %d", where, range, items(r.name, count).c_str(), shots, ammoState(item.row));
}

// Fixed systems and structural slots: a line of its own for each slot. An
// engine slot in a side torso is the XL Engine's.
void fixedRun(Work &w, const Run &r) {
    SheetDescription &d = w.out->sheet;
    const MtfItem &item = *r.m.item;
    const bool sideEngine = item.kind == ItemKind::Fixed && item.row == ActEngine && (r.loc == RT || r.loc == LT);
    if (sideEngine && !w.xl) {
        char range[32];
        slotRange(range, sizeof range, r.first + 1, r.first + r.length);
        reportLine(w, MtfLoss::Item, "%s %s: the engine slots of a side torso are the game's only for an XL engine; "
                   "left free", sectionName(w, r.loc), range);
    }
    for (int k = 0; k < r.length; ++k) {
        const int number = r.first + k + 1;
        if (sideEngine && !w.xl)
            addCrit(d, r.loc, number, emptyText());
        else
            addCrit(d, r.loc, number, sheetItemText(item.kind, sideEngine ? ActXLEngine : item.row, false));
    }
}

bool torso(int loc) { return loc == CT || loc == RT || loc == LT; }

// Items: every `slots` lines of the run are one, numbered on its first; a
// piece of a split item is numbered in the location it stands in, the
// other piece's lines are further slots that register nothing.
void itemRunLines(Work &w, Plan &p, const Run &r) {
    SheetDescription &d = w.out->sheet;
    const MtfItem &item = *r.m.item;
    const int size = r.m.slots;
    const char *where = sectionName(w, r.loc);
    const int whole = r.length / size;
    const int placed = whole + (r.partial > 0 && (r.partner < 0 || r.home) ? 1 : 0);
    // The run's slots, written out only for a line that names them.
    char range[32], other[32];
    auto runRange = [&]() {
        slotRange(range, sizeof range, r.first + 1, r.first + r.length);
        return range;
    };
    if (placed > 0) clanBuild(w, p, r, placed);
    if (r.m.suffixes & (SuffixArmored | SuffixTurret))
        reportLine(w, MtfLoss::Placement, "%s %s: %s: the game has no %s items; %s placed as a plain one", where, runRange(),
                   items(r.name, whole + (r.partial > 0 ? 1 : 0)).c_str(),
                   r.m.suffixes & SuffixArmored ? "armored" : "turret-mounted",
                   whole + (r.partial > 0 ? 1 : 0) == 1 ? "it is" : "each is");
    const Run *partner = r.partner >= 0 ? &p.runs[static_cast<size_t>(r.partner)] : nullptr;
    const int homeLoc = partner != nullptr && !r.home ? partner->loc : r.loc;
    bool rear = item.kind == ItemKind::Weapon && (r.m.suffixes & SuffixRear) != 0;
    if (rear && !torso(homeLoc)) {
        // The file numbers a rear weapon by its location plus 7: outside the
        // torsos that is another location's number.
        reportLine(w, MtfLoss::Placement, "%s %s: %s faces the rear, which the game reads only in a torso; mounted "
                   "forward", where, runRange(), items(r.name, placed > 0 ? placed : 1).c_str());
        rear = false;
    }
    const char *text = sheetItemText(item.kind, item.row, rear);
    int at = r.first;
    auto piece = [&](int lines, bool numbered) {
        addCrit(d, r.loc, numbered ? at + 1 : 0, text);
        for (int c = 1; c < lines; ++c) addCrit(d, r.loc, 0, text);
        if (numbered && item.kind == ItemKind::Weapon) {
            ++w.weaponsOnSlots[item.row][r.loc];
            ++w.weaponItems;
        }
        at += lines;
    };
    auto partialPiece = [&]() {
        if (partner == nullptr) {
            slotRange(other, sizeof other, at + 1, at + r.partial);
            reportLine(w, MtfLoss::Placement, "%s %s: %s fills %d of the %d slots it takes; it is placed as a whole one",
                       where, other, std::string(r.name).c_str(), r.partial, size);
            return piece(r.partial, true);
        }
        if (r.partner > &r - p.runs.data()) {
            // Said once, by the first piece in the sheet's order.
            int f = 0, l = 0;
            partialRange(*partner, &f, &l);
            slotRange(range, sizeof range, at + 1, at + r.partial);
            slotRange(other, sizeof other, f, l);
            reportLine(w, MtfLoss::Placement, "%s %s and %s %s: %s is one item split over two locations; the game "
                       "places it whole in %s", where, range, sectionName(w, partner->loc), other, std::string(r.name).c_str(),
                       sectionName(w, homeLoc));
        }
        piece(r.partial, r.home);
    };
    if (r.partialFirst) partialPiece();
    for (int k = 0; k < whole; ++k) piece(size, true);
    if (r.partial > 0 && !r.partialFirst) partialPiece();
}

// The critical lines of one location: its real slots, the padding lines
// after them checked and dropped.
void locationLines(Work &w, Plan &p, int loc) {
    const MtfUnit &u = *w.unit;
    SheetDescription &d = w.out->sheet;
    const std::vector<MtfSlotLine> &slots = u.slots[loc];
    const int real = Locations[loc].slots;
    const char *where = sectionName(w, loc);
    char range[32];
    for (size_t i = static_cast<size_t>(real); i < slots.size(); ++i) {
        // The padding as tools write it, without a look-up.
        if (slots[i].name == EmptySpelling) continue;
        MtfName m = nameOf(w, slots[i].name);
        if (m.item != nullptr && m.item->kind == ItemKind::NullSlot && m.item->row == NullEmpty) continue;
        reportLine(w, MtfLoss::Item, "%s slot %zu: %s stands past the %d slots of the location; it is left out", where,
                   i + 1, std::string(slots[i].name).c_str(), real);
    }
    int filled = 0;
    for (size_t i = p.begin[loc]; i < p.begin[loc + 1]; ++i) {
        const Run &r = p.runs[i];
        filled = r.first + r.length;
        if (r.m.item == nullptr) {
            slotRange(range, sizeof range, r.first + 1, r.first + r.length);
            reportLine(w, MtfLoss::Item, "%s %s: %s is not in the game's catalogue; the slot%s left free", where, range,
                       std::string(r.name).c_str(), r.length == 1 ? " is" : "s are");
            for (int k = 0; k < r.length; ++k) addCrit(d, loc, r.first + k + 1, emptyText());
        } else if (!itemRun(r)) {
            if (r.m.suffixes & (SuffixArmored | SuffixTurret)) {
                slotRange(range, sizeof range, r.first + 1, r.first + r.length);
                reportLine(w, MtfLoss::Placement, "%s %s: %s: the game has no %s items; %s placed as a plain one", where,
                           range, items(r.name, r.length).c_str(),
                           r.m.suffixes & SuffixArmored ? "armored" : "turret-mounted",
                           r.length == 1 ? "it is" : "each is");
            }
            fixedRun(w, r);
        } else {
            itemRunLines(w, p, r);
        }
    }
    for (int i = filled; i < real; ++i) addCrit(d, loc, i + 1, emptyText());
}

// A file that ends inside a slot line, or right after it without a line
// end, may be a cut download whose last name was cut into another one
// ("Medium Laser (R)" into "Medium Laser ("): said where the slot holds an
// item the game gets.
void unendedSlot(Work &w) {
    const MtfUnit &u = *w.unit;
    if (u.unended == 0) return;
    for (int loc = 0; loc < NumLocations; ++loc) {
        const std::vector<MtfSlotLine> &slots = u.slots[loc];
        for (size_t i = 0; i < slots.size() && i < static_cast<size_t>(Locations[loc].slots); ++i) {
            if (slots[i].line != u.unended) continue;
            MtfName m = nameOf(w, slots[i].name);
            if (m.item == nullptr || (m.item->kind == ItemKind::NullSlot && m.item->row == NullEmpty)) return;
            reportLine(w, MtfLoss::Item, "%s slot %zu: the file ends in or right after this line, without a line end: "
                       "'%s' may be cut short; taken as it stands", sectionName(w, loc), i + 1, std::string(slots[i].name).c_str());
            return;
        }
    }
}

}  // namespace

void weaponsListed(Work &w) {
    for (const MtfWeaponLine &l : w.unit->weaponLines) {
        MtfName m = nameOf(w, l.name);
        if (m.item == nullptr || m.item->kind != ItemKind::Weapon || l.section < 0) continue;
        int &n = w.listed[m.item->row][l.section];
        n = n + l.count > 1000000 ? 1000000 : n + l.count;
    }
}

void criticalLines(Work &w) {
    Plan p;
    p.runs.reserve(NumLocations * MtfSectionLines);
    runsOf(w, p);
    joinSplits(w, p);
    // The sheet's location order is the record's: HD, CT, RT, LT, RA, LA, RL, LL.
    for (int loc = 0; loc < NumLocations; ++loc) locationLines(w, p, loc);
    unendedSlot(w);
    if (w.clanTech && !p.clanItems.empty()) {
        std::string list;
        for (const auto &c : p.clanItems) list += (list.empty() ? "" : ", ") + items(c.first, c.second);
        w.out->reports[w.techLine] += "; Clan items on the Inner Sphere rows of the same name: " + list;
    }
}

// The weapons block against the weapons that the slot lines place.
void crossCheck(Work &w) {
    const MtfUnit &u = *w.unit;
    long count = 0;
    if (u.weapons.line != 0 && leadingNumber(u.weapons.text, 1000000, &count) &&
        count != static_cast<long>(u.weaponLines.size()))
        reportLine(w, MtfLoss::Block, "line %ld: the weapons block counts %ld lines and holds %zu", u.weapons.line, count,
                   u.weaponLines.size());
    // A tripod's centre leg is reported with the body. Most units place the
    // weapons their block lists: the tables are compared whole first.
    const bool same = memcmp(w.listed, w.weaponsOnSlots, sizeof w.listed) == 0;
    for (int s = 0; s < NumLocations && !same; ++s)
        for (int row = 0; row < Weaps; ++row) {
            int onSlots = w.weaponsOnSlots[row][s];
            if (w.listed[row][s] == onSlots) continue;
            reportLine(w, MtfLoss::Block, "the weapons block lists %d %s in %s, and the slot lines place %d",
                       w.listed[row][s], ShortWeap[row], sectionName(w, s), onSlots);
        }
    if (w.weaponItems > MaxWeapons)
        reportLine(w, MtfLoss::Block, "%d weapons: the game's weapon list holds %d; the rest are not listed",
                   w.weaponItems, MaxWeapons);
}

}  // namespace mtfsheet
