// The reverse run's line layout: the lines of each location, then all
// critical lines in sheet order.
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/formatter.h"
#include "catalogue/catalogue.h"
#include "catalogue/locations.h"
#include "driver/reverse_work.h"

namespace reverse {
namespace {

void append(Block &b, int loc, int number, const char *text, int weapon, int slot = -1) {
    if (b.n < MaxBlockLines) b.line[b.n++] = Line{loc, number, text, weapon, slot, false};
}

// The lines each block needs whatever the room: its kept slots, the weapon
// lines that take no slot, the flag rows' lines. Gives their total,
// reporting a total over the sheet's lines and a kind over its registry.
int requiredLines(Work &w, int required[NumLocations + 1]) {
    const MechFileView &v = *w.v;
    for (int e = 0; e < w.nWeapons; ++e)
        if (w.weapon[e].slot < 0) ++required[w.weapon[e].loc < 0 ? Tail : w.weapon[e].loc];
    for (int loc = 0; loc < NumLocations; ++loc)
        for (int j = 0; j < v.slots[loc]; ++j) required[loc] += w.keep[loc][j] ? 1 : 0;
    for (const auto &lines : w.flagLines)
        for (int b = 0; b <= Tail; ++b) required[b] += lines[b];
    int total = 0;
    for (int b = 0; b <= Tail; ++b) total += required[b];
    if (total > CritLines)
        problem(w, w.slotAt[0], "slots and weapon list entries needing %d critical lines cannot be expressed on a sheet "
                "(a sheet has %d)", total, CritLines);
    return total;
}

// Each kind's registry holds 77 lines: the lines of each kind, reported in
// the order of their class numbers.
void kindLimits(Work &w, int total) {
    const MechFileView &v = *w.v;
    int lines[NumKinds] = {};
    for (int loc = 0; loc < NumLocations; ++loc)
        for (int j = 0; j < v.slots[loc]; ++j)
            if (w.keep[loc][j] && v.slot[loc][j].Class != ClassWeapon) ++lines[kindIndex(classRow(v.slot[loc][j].Class)->kind)];
    lines[kindIndex(ItemKind::Weapon)] = w.nWeapons;
    for (int k = 0; k < NumKinds; ++k)
        for (int c : w.flagLines[k]) lines[k] += c;
    for (int cls = 0; cls < ClassLimit && total <= CritLines; ++cls) {
        const KindRow *kind = classRow(cls);
        if (kind != nullptr && lines[kindIndex(kind->kind)] >= RegistrySize)
            problem(w, w.slotAt[0], "%d %s lines cannot be expressed on a sheet (a sheet registers at most %d of one kind)",
                    lines[kindIndex(kind->kind)], kind->name, RegistrySize - 1);
    }
}

// How many further-slot lines each item gets, slot by slot, where its
// location's size and the sheet's spare lines leave room; `lines` counts
// each location's lines so far, `spare` the sheet's.
void furtherLines(const Work &w, const ItemLines &items, int more[NumLocations][MaxSlots], int lines[NumLocations],
                  int *spare) {
    const MechFileView &v = *w.v;
    for (int loc = 0; loc < NumLocations; ++loc)
        for (int j = 0; j < v.slots[loc]; ++j) {
            const MechSlot &s = v.slot[loc][j];
            if (!w.keep[loc][j] || slotLine(w, items, loc, j).more == nullptr) continue;
            int k = s.Size - 1;
            if (k > Locations[loc].slots - lines[loc]) k = Locations[loc].slots - lines[loc];
            if (k > *spare) k = *spare;
            if (k <= 0) continue;
            more[loc][j] = k;
            lines[loc] += k;
            *spare -= k;
        }
}

// The block of location `loc`: its slots in slot order with their further
// lines, weapon lines that find the location full, flag lines that add only
// to their sum (CASE), and free slots up to the location's size.
void locationBlock(Work &w, const ItemLines &items, int loc, const int more[MaxSlots], int *lines, int *spare) {
    const MechFileView &v = *w.v;
    Block &b = w.block[loc];
    int number = 1;
    for (int j = 0; j < v.slots[loc]; ++j) {
        if (!w.keep[loc][j]) continue;
        const MechSlot &s = v.slot[loc][j];
        const ItemLine &item = slotLine(w, items, loc, j);
        int e = s.Class == ClassWeapon ? w.weaponOfSlot[loc][j] : -1;
        if (e >= 0) w.weapon[e].block = loc, w.weapon[e].at = b.n;
        if (s.Class == ClassWeapon && e < 0) {
            number += 1 + more[j];  // a slot without its weapon line: left out
            continue;
        }
        append(b, loc, number++, item.text, e, j);
        for (int k = 0; k < more[j]; ++k, ++number) append(b, loc, 0, item.more, e);
    }
    for (int e = 0; e < w.nWeapons; ++e) {
        WeaponLine &wl = w.weapon[e];
        if (wl.loc != loc || wl.slot >= 0) continue;
        wl.block = loc, wl.at = b.n;
        append(b, loc, number++, lineOf(items, ItemKind::Weapon, wl.row, wl.rear).text, e);
    }
    for (int at = 0; at < NumKinds; ++at)
        for (int k = 0; k < w.flagLines[kindIndex(kindAt(at)->kind)][loc]; ++k)
            append(b, loc, number++, flagLine(items, *kindAt(at)), -1);
    for (; *lines < Locations[loc].slots && *spare > 0; ++*lines, --*spare) append(b, loc, number++, "", -1);
}

// The block of lines without a location: weapons, then the flag lines
// that only set their flags (the XL Engine's, then CASE's, in slot order).
void tailBlock(Work &w, const ItemLines &items) {
    Block &tail = w.block[Tail];
    int number = 1;
    for (int e = 0; e < w.nWeapons; ++e) {
        WeaponLine &wl = w.weapon[e];
        if (wl.loc >= 0) continue;
        wl.block = Tail, wl.at = tail.n;
        append(tail, -1, number++, lineOf(items, ItemKind::Weapon, wl.row, wl.rear).text, e);
    }
    for (int at = 0; at < NumKinds; ++at)
        for (int k = 0; k < w.flagLines[kindIndex(kindAt(at)->kind)][Tail]; ++k)
            append(tail, -1, number++, flagLine(items, *kindAt(at)), -1);
}

// Where the weapon lines go: the longest run of weapons whose blocks already
// come in order stays (anchored), and every other one moves just before or
// after the nearest anchored weapon, on the side of its own block.
struct WeaponOrder {
    int len[MaxWeaponLines], prev[MaxWeaponLines];
    bool anchored[MaxWeaponLines];
    int before[MaxWeaponLines][MaxWeaponLines], nBefore[MaxWeaponLines];
    int after[MaxWeaponLines][MaxWeaponLines], nAfter[MaxWeaponLines];
};

void anchor(const Work &w, WeaponOrder &o) {
    int last = -1;
    for (int e = 0; e < w.nWeapons; ++e) {
        o.len[e] = 1, o.prev[e] = -1, o.anchored[e] = false, o.nBefore[e] = o.nAfter[e] = 0;
        for (int f = 0; f < e; ++f)
            if (w.weapon[f].block <= w.weapon[e].block && o.len[f] + 1 > o.len[e]) o.len[e] = o.len[f] + 1, o.prev[e] = f;
        if (last < 0 || o.len[e] > o.len[last]) last = e;
    }
    for (int e = last; e >= 0; e = o.prev[e]) o.anchored[e] = true;
}

void move(const Work &w, WeaponOrder &o) {
    int n = w.nWeapons;
    for (int e = 0; e < n;) {
        if (o.anchored[e]) {
            ++e;
            continue;
        }
        int a = e - 1, c = e;
        while (c < n && !o.anchored[c]) ++c;
        bool late = false;
        for (int f = e; f < c; ++f) {
            bool toLater = a < 0 || (c < n && (late || w.weapon[f].block > w.weapon[a].block));
            if (toLater) {
                late = true;
                o.before[c][o.nBefore[c]++] = f;
            } else {
                o.after[a][o.nAfter[a]++] = f;
            }
        }
        e = c;
    }
}

}  // namespace

void blocks(Work &w) {
    const ItemLines &items = w.items;
    int required[NumLocations + 1] = {};
    int total = requiredLines(w, required);
    kindLimits(w, total);
    int spare = CritLines - total;
    int more[NumLocations][MaxSlots] = {};
    int lines[NumLocations];
    for (int loc = 0; loc < NumLocations; ++loc) lines[loc] = required[loc];
    furtherLines(w, items, more, lines, &spare);
    for (int loc = 0; loc < NumLocations; ++loc) locationBlock(w, items, loc, more[loc], &lines[loc], &spare);
    tailBlock(w, items);
}

// The critical lines in sheet order. Every weapon line's place is fixed by
// the weapon list, which is in sheet order across locations: the longest run
// of weapons whose locations already come in block order stays in its
// blocks, and every other weapon line moves next to the nearest of those, on
// the side of its own location.
int criticalLines(Work &w, Line *out, int capacity) {
    std::unique_ptr<WeaponOrder> order(new WeaponOrder());  // large: its tables are weapon lines squared
    WeaponOrder &o = *order;
    anchor(w, o);
    move(w, o);
    int count = 0;
    auto put = [&](const Line &line) {
        if (count < capacity) out[count++] = line;
    };
    auto group = [&](int e) {
        const Block &b = w.block[w.weapon[e].block];
        for (int i = w.weapon[e].at; i < b.n && b.line[i].weapon == e; ++i) put(b.line[i]);
    };
    for (int blk = 0; blk <= Tail; ++blk) {
        const Block &b = w.block[blk];
        for (int i = 0; i < b.n; ++i) {
            int e = b.line[i].weapon;
            if (e < 0) {
                put(b.line[i]);
                continue;
            }
            if (w.weapon[e].at != i || !o.anchored[e]) continue;
            for (int k = 0; k < o.nBefore[e]; ++k) group(o.before[e][k]);
            group(e);
            for (int k = 0; k < o.nAfter[e]; ++k) group(o.after[e][k]);
        }
    }
    return count;
}

namespace {

// The kind a line registers: its slot's, a weapon's, or that of a flag
// line that takes no slot; nullptr for a line that registers nothing.
const KindRow *lineKind(const Work &w, const ItemLines &items, const Line &c) {
    if (c.number == 0 || c.text[0] == 0) return nullptr;
    if (c.slot >= 0) return classRow(w.v->slot[c.loc][c.slot].Class);
    if (c.weapon >= 0) return kindRow(ItemKind::Weapon);
    for (const KindRow &k : Kinds)
        if (k.flag.row >= 0 && strcmp(c.text, flagLine(items, k)) == 0) return &k;
    return nullptr;
}

// Reports the slot and the weapon list entry of a line dropped for `why`;
// its slot is no longer kept.
void reportDropped(Work &w, const Line &c, const char *why) {
    const MechFileView &v = *w.v;
    if (c.slot >= 0) w.keep[c.loc][c.slot] = false;
    if (c.slot >= 0)
        problem(w, slotOffset(w, c.loc, c.slot), "the '%s' slot in %s cannot be expressed on a sheet (%s)",
                slotText(v.slot[c.loc][c.slot]), locationCode(c.loc), why);
    int e = c.weapon >= 0 ? w.weapon[c.weapon].entry : -1;
    if (e >= 0)
        problem(w, w.layout.weapons + 1 + WeaponEntry * static_cast<size_t>(e),
                "weapon list entry %d ('%s') cannot be expressed on a sheet (%s)", e, ShortWeap[v.weapon[e].type], why);
}

}  // namespace

int droppedLines(Work &w, Line *crit, int n) {
    const ItemLines &items = w.items;
    int registered[NumKinds] = {};
    for (int i = 0; i < n; ++i) {
        Line &c = crit[i];
        const KindRow *kind = lineKind(w, items, c);
        if (kind == nullptr) continue;
        std::string why;
        if (i >= CritLines)
            why = formatString("its line would be line %d of the sheet's %d", i + 1, CritLines);
        else if (++registered[kindIndex(kind->kind)] >= RegistrySize)
            why = formatString("its line is beyond the %d %s lines a sheet registers", RegistrySize - 1, kind->name);
        else
            continue;
        c.dropped = true;
        reportDropped(w, c, why.c_str());
    }
    return n < CritLines ? n : CritLines;
}

}  // namespace reverse
