// The nearest sheet's promise, checked: the file its sheet converts to
// differs from the refused file only where a reason was given. The two files
// are compared field by field, the weapon list and each slot list as
// sequences: an entry that is gone must have a reason within its bytes, an
// entry that came must have one within its list (its count and entries, up to
// the byte after them), and a byte that differs in an entry kept must have
// one at its offset. A count follows its entries, so it needs none of its own.
// The lists are aligned the way that leaves the fewest differences unreasoned,
// so a difference is found only when no reading of the change explains it.
// The weapon list keeps its order too: an entry gone from its place whose
// weapon came elsewhere in the list has moved, and the move is a difference
// unless the entry could not stand where it was: unless an entry of the
// location its weapon came in stands between the two places, whose slot
// would come first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "driver/reverse.h"
#include "output/format.h"
#include "output/mecfile.h"

namespace nearest {

struct Reasons {
    std::vector<size_t> offsets;
    bool at(size_t o) const {
        for (size_t r : offsets)
            if (r == o) return true;
        return false;
    }
    bool within(size_t from, size_t to) const {  // [from, to)
        for (size_t r : offsets)
            if (r >= from && r < to) return true;
        return false;
    }
};

// One step of an alignment: entry i gone where the other sequence stands at
// entry j, or entry j came where the first stands at entry i.
struct Step {
    int i, j;
};

// Unreasoned differences of the best alignment of two sequences of `n` and
// `m` entries: `gone(i)` and `came` cost 1 unless reasoned, `kept(i, j)`
// gives the unreasoned differences of entry i kept as entry j, or -1 when
// they are not the same item. With `goneSteps` and `cameSteps`, the steps of
// one best alignment, which keeps what it can and lets entries come as late
// as it can.
template <typename Gone, typename Kept>
int align(int n, int m, Gone gone, bool cameReasoned, Kept kept, std::vector<Step> *goneSteps = nullptr,
          std::vector<Step> *cameSteps = nullptr) {
    std::vector<std::vector<int>> cost(static_cast<size_t>(n + 1), std::vector<int>(static_cast<size_t>(m + 1), 0));
    for (int i = n; i >= 0; --i)
        for (int j = m; j >= 0; --j) {
            if (i == n && j == m) continue;
            int best = 1 << 20;
            if (i < n) best = std::min(best, cost[i + 1][j] + (gone(i) ? 0 : 1));
            if (j < m) best = std::min(best, cost[i][j + 1] + (cameReasoned ? 0 : 1));
            if (i < n && j < m) {
                int k = kept(i, j);
                if (k >= 0) best = std::min(best, cost[i + 1][j + 1] + k);
            }
            cost[i][j] = best;
        }
    if (goneSteps != nullptr && cameSteps != nullptr) {
        for (int i = 0, j = 0; i < n || j < m;) {
            int k = i < n && j < m ? kept(i, j) : -1;
            if (k >= 0 && cost[i][j] == cost[i + 1][j + 1] + k) {
                ++i, ++j;
            } else if (i < n && cost[i][j] == cost[i + 1][j] + (gone(i) ? 0 : 1)) {
                goneSteps->push_back({i++, j});
            } else {
                cameSteps->push_back({i, j++});
            }
        }
    }
    return cost[0][0];
}

// The locations a weapon list location byte may name, as bits: 6 and 7 each
// name a leg, or a rear weapon with no location or in the head.
inline unsigned listLocations(int loc) {
    if (loc == RL) return 1u << RL | 1u << NumLocations;
    if (loc == LL) return 1u << LL | 1u << HD;
    if (loc >= 0 && loc < NumLocations) return 1u << loc;
    if (loc >= NumLocations && loc <= MaxWeaponLocation) return 1u << (loc - RearOffset);
    return 1u << NumLocations;
}

// The weapon list moves that no reason explains: each entry of `was` gone
// from its place whose weapon came elsewhere in `got`, where no entry of the
// location it came in stands between the two places.
inline int needlessMoves(const MechFileView &was, const MechFileView &got, const std::vector<Step> &gone,
                         const std::vector<Step> &came) {
    int moves = 0;
    std::vector<bool> taken(came.size(), false);
    for (const Step &g : gone)
        for (size_t c = 0; c < came.size(); ++c) {
            const int j = came[c].j;
            if (taken[c] || got.weapon[j].type != was.weapon[g.i].type) continue;
            taken[c] = true;
            const unsigned at = listLocations(got.weapon[j].loc);
            bool blocked = false;
            for (int k = std::min(g.j, j + 1); k < std::max(g.j, j); ++k)
                blocked = blocked || (listLocations(got.weapon[k].loc) & at) != 0;
            if (!blocked) ++moves;
            break;
        }
    return moves;
}

// "" when `got`, the conversion of the nearest sheet of `was`, differs from it
// only where `problems` give a reason; else what differs without one.
inline std::string unreasoned(const MechFileView &was, const MechFileView &got,
                              const std::vector<SheetProblem> &problems) {
    Reasons r;
    for (const SheetProblem &p : problems) r.offsets.push_back(p.offset);
    size_t slots = 0;
    for (int n : was.slots) slots += static_cast<size_t>(n);
    const FileLayout l = layoutOf(was.nameLen, was.codeLen, static_cast<size_t>(was.weapons), slots);
    std::string why;
    auto note = [&](const char *what, size_t offset) {
        why += std::string(why.empty() ? "" : "; ") + what + " at " + std::to_string(offset);
    };

    if (was.techBase != got.techBase && !r.at(1)) note("tech base", 1);
    if ((std::string(was.name, was.nameLen) != std::string(got.name, got.nameLen) ||
         std::string(was.code, was.codeLen) != std::string(got.code, got.codeLen)) &&
        !r.within(l.name, l.header))
        note("name or code", l.name);
    const uint8_t header[2][7] = {{was.type, was.tons, was.walk, was.jump, was.heatSinks, was.leftArm, was.rightArm},
                                  {got.type, got.tons, got.walk, got.jump, got.heatSinks, got.leftArm, got.rightArm}};
    for (size_t i = 0; i < 7; ++i)
        if (header[0][i] != header[1][i] && !r.at(l.header + i)) note("header byte", l.header + i);
    for (size_t i = 0; i < NumArmour; ++i)
        if (was.armour[i] != got.armour[i] && !r.at(l.armour + i)) note("armour", l.armour + i);
    for (size_t i = 0; i < NumLocations; ++i)
        if (was.structure[i] != got.structure[i] && !r.at(l.structure + i)) note("structure", l.structure + i);
    for (size_t i = 0; i < TypeCodes; ++i)
        if (was.types[i] != got.types[i] && !r.at(l.types + i)) note("type code", l.types + i);

    auto entryAt = [&](int i) { return l.weapons + 1 + WeaponEntry * static_cast<size_t>(i); };
    std::vector<Step> gone, came;
    int weapons = align(
        was.weapons, got.weapons, [&](int i) { return r.within(entryAt(i), entryAt(i) + WeaponEntry); },
        r.within(l.weapons, l.marker[2] + 1),
        [&](int i, int j) {
            if (was.weapon[i].type != got.weapon[j].type) return -1;
            return was.weapon[i].loc != got.weapon[j].loc && !r.at(entryAt(i) + 1) ? 1 : 0;
        },
        &gone, &came);
    if (weapons > 0) note("weapon list", l.weapons);
    if (needlessMoves(was, got, gone, came) > 0) note("weapon list order", l.weapons);

    size_t count = l.slots;
    for (int loc = 0; loc < NumLocations; ++loc) {
        auto slotAt = [&](int j) { return count + 1 + SlotEntry * static_cast<size_t>(j); };
        const size_t end = slotAt(was.slots[loc]);
        int left = align(
            was.slots[loc], got.slots[loc], [&](int i) { return r.within(slotAt(i), slotAt(i) + SlotEntry); },
            r.within(count, end + 1),
            [&](int i, int j) {
                const MechSlot &a = was.slot[loc][i], &b = got.slot[loc][j];
                if (a.Class != b.Class || a.Type != b.Type) return -1;
                return (a.Size != b.Size && !r.at(slotAt(i) + 2) ? 1 : 0) +
                       (a.Status != b.Status && !r.at(slotAt(i) + 3) ? 1 : 0);
            });
        if (left > 0) note("slot list", count);
        count = end;
    }
    return why;
}

}  // namespace nearest
