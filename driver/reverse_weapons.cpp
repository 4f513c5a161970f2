// The reverse run's weapon list match: which weapon slot each entry of the
// file's weapon list stands for, and the weapon lines of the sheet.
#include <cstring>
#include <memory>
#include <string>

#include "catalogue/catalogue.h"
#include "catalogue/locations.h"
#include "driver/reverse_work.h"

namespace reverse {
namespace {

// Weapon list entries against the weapon slots. The k-th weapon line of a
// location takes its k-th weapon slot while the location has room; the first
// forty lines give the list. A list location names the line's location and
// rear flag, two ways for 6 (right leg, or rear with no location) and 7 (left
// leg, or head rear); the choice that leaves the fewest slots to weapon lines
// after the fortieth is searched for.
// The least slots left from entry e on, at each progress of the locations
// whose weapon slots two list locations share, and the choice that gives it.
struct WeaponMemo {
    int16_t least[MaxWeapons + 1][MaxSlots + 1][MaxSlots + 1][MaxSlots + 1];
    int8_t choice[MaxWeapons + 1][MaxSlots + 1][MaxSlots + 1][MaxSlots + 1];
};

struct WeaponMatch {
    const MechFileView *v;
    WeaponMemo *memo;
    int n[NumLocations];               // weapon slots kept per location
    int row[NumLocations][MaxSlots];
    int8_t rear[NumLocations][MaxSlots];  // 0 forward, 1 rear-mounted, Either: as the list has it
    int slot[NumLocations][MaxSlots];  // their index in the slot list
    bool roomless[NumLocations];       // the weapon slots fill the location up
    int ptr[NumLocations];
};

constexpr int8_t Either = 2;

struct Option {
    int loc;
    bool rear;
};

// The two list locations with two readings: a leg's own number is also a
// rear weapon's location + RearOffset (none, or the head).
static_assert(RL == -1 + RearOffset && LL == HD + RearOffset);

int optionsOf(int listLoc, Option out[2]) {
    if (listLoc < RL) return out[0] = {listLoc, false}, 1;
    if (listLoc == RL) return out[0] = {RL, false}, out[1] = {-1, true}, 2;
    if (listLoc == LL) return out[0] = {LL, false}, out[1] = {HD, true}, 2;
    if (listLoc <= MaxWeaponLocation) return out[0] = {listLoc - RearOffset, true}, 1;
    return out[0] = {-1, false}, 1;
}

// 0 when the option fits as a slot, 1 as a line without a slot, -1 not at all.
int fits(const WeaponMatch &m, const Option &o, int row) {
    if (o.loc < 0) return 1;
    int p = m.ptr[o.loc];
    if (p < m.n[o.loc])
        return m.row[o.loc][p] == row && (m.rear[o.loc][p] == Either || m.rear[o.loc][p] == o.rear) ? 0 : -1;
    return m.roomless[o.loc] ? 1 : -1;
}

// A match's cost: the slots left for weapon lines after the list, and
// Dropped for each entry without a line, which weighs more than any number
// of slots left.
constexpr int Dropped = 128, Never = 0x4000;
static_assert(MaxWeapons * Dropped + NumLocations * MaxSlots < Never);

// The least cost of the match from entry e on: fewest entries without a
// line, then fewest slots left. Choice: the option taken, or the number of
// options for none.
int leastLeft(WeaponMatch &m, int e) {
    // The other locations' progress is the same for every choice.
    int16_t &memo = m.memo->least[e][m.ptr[HD]][m.ptr[RL]][m.ptr[LL]];
    int8_t &choice = m.memo->choice[e][m.ptr[HD]][m.ptr[RL]][m.ptr[LL]];
    if (memo >= 0) return memo;
    int best = Never;
    if (e == m.v->weapons) {
        int left = 0;
        for (int loc = 0; loc < NumLocations; ++loc) left += m.n[loc] - m.ptr[loc];
        best = left > 0 && m.v->weapons < MaxWeapons ? Never : left;
    } else {
        Option option[2];
        int k = optionsOf(m.v->weapon[e].loc, option);
        bool fitting = false;
        for (int i = 0; i < k; ++i) {
            int how = fits(m, option[i], m.v->weapon[e].type);
            if (how < 0) continue;
            fitting = true;
            if (how == 0) ++m.ptr[option[i].loc];
            int left = leastLeft(m, e + 1);
            if (how == 0) --m.ptr[option[i].loc];
            if (left < best) best = left, choice = static_cast<int8_t>(i);
        }
        // An entry goes without a line only where no reading fits, so that
        // the progress of a location with one reading stays the same for
        // every choice before.
        if (!fitting) {
            int left = leastLeft(m, e + 1);
            if (left < Never) best = left + Dropped, choice = static_cast<int8_t>(k);
        }
    }
    memo = static_cast<int16_t>(best);
    return best;
}

void addWeaponLine(Work &w, int row, int loc, bool rear, int slot, int entry) {
    if (w.nWeapons == MaxWeaponLines) return;
    w.weapon[w.nWeapons] = WeaponLine{row, loc, rear, slot, entry, -1, -1};
    if (slot >= 0) w.weaponOfSlot[loc][slot] = w.nWeapons;
    ++w.nWeapons;
}

// How a weapon slot reads: 1 rear, 0 forward. A status other than 0 and
// 255 says neither: the list entry decides (Either) where both lines exist.
int rearReading(const ItemLines &items, const MechSlot &s) {
    if (s.Status == RearStatus) return 1;
    if (s.Status == 0) return 0;
    const bool forward = lineOf(items, ItemKind::Weapon, s.Type).text != nullptr,
               rear = lineOf(items, ItemKind::Weapon, s.Type, true).text != nullptr;
    return forward && rear ? Either : rear ? 1 : 0;
}

// The kept weapon slots of every location, in slot order.
void weaponSlots(Work &w, WeaponMatch &m) {
    const MechFileView &v = *w.v;
    const ItemLines &items = w.items;
    m.v = &v;
    for (int loc = 0; loc < NumLocations; ++loc) {
        int actuators = 0;
        for (int j = 0; j < v.slots[loc]; ++j) {
            const MechSlot &s = v.slot[loc][j];
            w.weaponOfSlot[loc][j] = -1;
            if (!w.keep[loc][j]) continue;
            if (s.Class == ClassActuator) ++actuators;
            if (s.Class != ClassWeapon) continue;
            int k = m.n[loc]++;
            m.row[loc][k] = s.Type;
            m.rear[loc][k] = rearReading(items, s);
            m.slot[loc][k] = j;
        }
        m.roomless[loc] = actuators + m.n[loc] >= MaxSlots;
    }
}

// The option entry `e` takes: the one of the best match when the list can
// be given, else the first that fits, a slot before a line without one;
// -1 when none fits.
int pickOption(const WeaponMatch &m, int e, bool exact, const Option *option, int k) {
    if (exact) return m.memo->choice[e][m.ptr[HD]][m.ptr[RL]][m.ptr[LL]];
    // No choice gives the list: say where it first breaks.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < k; ++i)
            if (fits(m, option[i], m.v->weapon[e].type) == pass) return i;
    return -1;
}

// Slots left over: weapon lines after the fortieth, or, with a shorter list,
// slots that no list entry gives.
void leftOver(Work &w, const WeaponMatch &m) {
    const MechFileView &v = *w.v;
    for (int loc = 0; loc < NumLocations; ++loc)
        for (int p = m.ptr[loc]; p < m.n[loc]; ++p) {
            int j = m.slot[loc][p];
            // Its weapon line adds an entry to the list, which grows by one.
            if (v.weapons < MaxWeapons)
                problem(w, w.layout.weapons, "weapon count %d cannot be expressed on a sheet (the '%s' slot in %s has "
                        "no entry in the list, and its weapon line adds one)", v.weapons, slotText(v.slot[loc][j]),
                        locationCode(loc));
            addWeaponLine(w, m.row[loc][p], loc, m.rear[loc][p] == 1, j, -1);
        }
}

// Whether the list from entry `e` on can be given from where the match
// stands.
bool restFits(WeaponMatch &m, int e) {
    // Only the planes of entries e..W are ever read.
    memset(m.memo->least[e], 0xFF, sizeof m.memo->least[0] * static_cast<size_t>(m.v->weapons + 1 - e));
    return leastLeft(m, e) < Never;
}

// The first of the `n` options of entry `e` that lets the rest of the list
// be given from where the match stands, a slot before a line without one;
// -1 when none does. The match's memo is left as that option needs it.
int fittingReading(WeaponMatch &m, int e, const Option *option, int n) {
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < n; ++i) {
            if (fits(m, option[i], m.v->weapon[e].type) != pass) continue;
            if (pass == 0) ++m.ptr[option[i].loc];
            bool rest = restFits(m, e + 1);
            if (pass == 0) --m.ptr[option[i].loc];
            if (rest) return i;
        }
    return -1;
}

// The line in another location that entry `e` can take instead, its
// location byte the one change: of the locations whose next weapon slot
// holds the entry's weapon, or that are full and take its line without a
// slot, the first that lets the rest of the list be given (2), else the
// first (1); 0 when none does. The match's memo is left as the last one
// tried needs it.
int substitute(WeaponMatch &m, int e, Option *o) {
    const int row = m.v->weapon[e].type;
    int found = 0;
    for (int loc = 0; loc < NumLocations; ++loc)
        for (bool rear : {false, true}) {
            Option here{loc, rear};
            int how = fits(m, here, row);
            if (how < 0) continue;
            if (how == 0) ++m.ptr[loc];
            bool rest = restFits(m, e + 1);
            if (how == 0) --m.ptr[loc];
            if (found == 0 || rest) *o = here;
            found = rest ? 2 : 1;
            if (rest) return found;
            break;
        }
    return found;
}

}  // namespace

// Each entry in turn takes the option of the least costly match while there
// is one. Where there is none, an entry takes the first of these that lets
// the rest of the list be given, else the first that fits: a reading of its
// location byte, the next weapon slot of another location (its location byte
// the one change), no line. Every line keeps its entry's place in the list.
void weapons(Work &w) {
    const MechFileView &v = *w.v;
    std::unique_ptr<WeaponMemo> memo(new WeaponMemo);  // large, and only partly used: left unset
    WeaponMatch m{};
    m.memo = memo.get();
    weaponSlots(w, m);
    bool exact = restFits(m, 0);
    for (int e = 0; e < v.weapons; ++e) {
        const auto &entry = v.weapon[e];
        Option option[3];  // the readings, then another location's slot
        const int k = optionsOf(entry.loc, option), none = k + 1;
        int pick;
        if (exact) {
            pick = pickOption(m, e, true, option, k);
            // Another location's slot before no line, with the memo as the choice leaves it.
            if (pick == k) pick = substitute(m, e, &option[k]) == 2 ? k : none;
            if (pick == none) restFits(m, e + 1);
        } else {
            pick = fittingReading(m, e, option, k);
            if (pick < 0 && substitute(m, e, &option[k]) == 2) pick = k;
            if (pick < 0 && restFits(m, e + 1)) pick = none;
            // From here on the rest of the list can be given, with the memo the choice left.
            exact = pick >= 0;
            if (pick < 0) pick = pickOption(m, e, false, option, k);
            if (pick < 0) pick = substitute(m, e, &option[k]) > 0 ? k : none;
        }
        const size_t at = w.layout.weapons + 1 + WeaponEntry * static_cast<size_t>(e) + 1;
        if (pick >= k) {
            const bool fitsThere = pickOption(m, e, false, option, k) >= 0;
            const std::string why = fitsThere ? std::string("a line there would change other entries of the list")
                                              : std::string(locationCode(option[0].loc)) + " holds no further weapon slot for it";
            if (pick == none) {
                problem(w, at, "weapon list entry %d ('%s' at location %d) cannot be expressed on a sheet (%s)", e,
                        ShortWeap[entry.type], entry.loc, why.c_str());
                continue;
            }
            const Option &o = option[k];
            problem(w, at, "weapon list entry %d ('%s' at location %d) cannot be expressed on a sheet (%s; its line "
                    "stands in %s%s)", e, ShortWeap[entry.type], entry.loc, why.c_str(), locationCode(o.loc),
                    o.rear ? " rear-mounted" : "");
        }
        const Option &o = option[pick];
        int slot = -1;
        if (fits(m, o, entry.type) == 0) slot = m.slot[o.loc][m.ptr[o.loc]++];
        addWeaponLine(w, entry.type, o.loc, o.rear, slot, e);
    }
    leftOver(w, m);
}

}  // namespace reverse
