// Critical line classifier and item registry.
#include "sheet/classifier.h"

#include <cstring>

#include "catalogue/catalogue.h"
#include "catalogue/lookup.h"
#include "base/console.h"
#include "sheet/decoders.h"

ItemRegistry Registry;

namespace {

constexpr int ItemColumn = 7;   // the item text starts here
constexpr int TraceAttribute = 2;

// Appends (row, loc) to one kind's lists. A 78th entry has no place: it is
// dropped with a warning and the counter stays at 77.
bool enter(ItemKind kind, int16_t &counter, int16_t *dex, int16_t *locs, int row, int loc, const char *text) {
    if (counter + 1 >= RegistrySize) {
        report("more than %d %s lines; '%s' is dropped", RegistrySize - 1, kindName(kind), text);
        return false;
    }
    ++counter;
    dex[counter] = static_cast<int16_t>(row);
    locs[counter] = static_cast<int16_t>(loc);
    return true;
}

bool enterWeapon(int row, int loc, int16_t rear, const char *text) {
    ItemRegistry &r = Registry;
    if (!enter(ItemKind::Weapon, r.Weapons, r.Weapdex, r.Weaploc, row, loc, text)) return false;
    r.Weaprear[r.Weapons] = rear;
    return true;
}

// True when the item text begins "(R) ", the mark of a rear-mounted weapon;
// the tests stop at the text's end.
bool hasRearMark(const char *text) { return text[0] == '(' && text[1] == 'R' && text[2] == ')' && text[3] == ' '; }

// True when `text` is the rear form of weapon row `row`: its RearWeap text or
// "(R) " with its padded text.
bool isRearText(int row, const char *text) { return sameText(text, RearWeap[row]) || sameText(text, RearText[row]); }

// The rear search: every row examined prints a trace line first; a match
// prints the confirmation line in the row number taken as an attribute.
int rearSearch(int number, const char *text) {
    for (int row = 0; row < Weaps; ++row) {
        consolePrint(TraceAttribute, "%d >%s<>%s<\r\n", number, text, RearText[row]);
        if (isRearText(row, text)) {
            consolePrint(row, "%d >%s<\r\n", number, text);
            return row;
        }
    }
    return -1;
}

}  // namespace

bool isItemText(const char *text) {
    const TextRows &at = lookUp(text);
    if (at.weap >= 0 || at.shortWeap >= 0 || at.cont >= 0 || at.ammo >= 0 || at.shortAmmo >= 0 ||
        at.equipment >= 0 || at.shortEquipment >= 0)
        return true;
    for (int row = 0; row < Weaps; ++row)
        if (isRearText(row, text)) return true;
    return false;
}

const char *kindName(ItemKind kind) {
    switch (kind) {
        case ItemKind::Weapon: return "weapon";
        case ItemKind::Ammunition: return "ammunition";
        case ItemKind::Gear: return "equipment";
        case ItemKind::Fixed: return "actuator";
        case ItemKind::NullSlot: return "empty or structural";
        case ItemKind::Continuation: return "continuation";
        case ItemKind::None: break;
    }
    return "unrecognised";
}

int16_t locationOf(char first, char second) {
    static const char Codes[8][3] = {"HD", "CT", "RT", "LT", "RA", "LA", "RL", "LL"};
    for (int16_t loc = 0; loc < 8; ++loc)
        if (first == Codes[loc][0] && second == Codes[loc][1]) return loc;
    return -1;
}

int16_t readCrit(char *line, Classified *what) {
    int len = static_cast<int>(strlen(line));

    char numberText[4] = {0, 0, 0, 0};
    for (int i = 0; i < 3 && i < len; ++i) numberText[i] = line[i];
    int16_t loc = len >= 5 ? locationOf(line[3], line[4]) : -1;
    if (len > ItemColumn)
        memmove(line, line + ItemColumn, static_cast<size_t>(len - ItemColumn + 1));
    else
        line[0] = 0;
    const char *text = line;
    int16_t number = static_cast<int16_t>(ConvertString(numberText));
    // The first row holding the text in each table, as a walk of it would find.
    const TextRows &at = lookUp(text);

    Classified c = {ItemKind::None, -1, loc, false, number, false};
    int16_t result = 0;
    ItemRegistry &r = Registry;
    int row = -1;
    // Item number 0 marks a line that only an actuator or a null entry may fill.
    if (number != 0) {
        if ((row = at.weap) >= 0) {
            c.kind = ItemKind::Weapon;
            c.registered = enterWeapon(row, loc, 0, text);
            result = 1;
        } else if ((row = at.shortWeap) >= 0) {
            c.kind = ItemKind::Weapon;
            c.registered = enterWeapon(row, loc, 0, text);
            result = 2;
        } else if ((row = at.cont) >= 0) {
            c.kind = ItemKind::Continuation;
            c.registered = enter(c.kind, r.Conts, r.Contdex, r.Contloc, row, loc, text);
            consoleLine("%2d <%s>\n", 0, Continue[row]);
            result = 2;
        } else if (hasRearMark(text) && (row = rearSearch(number, text)) >= 0) {
            c.kind = ItemKind::Weapon;
            c.rear = true;
            c.registered = enterWeapon(row, loc, -1, text);
        } else if ((row = at.ammo) >= 0 || (row = at.shortAmmo) >= 0) {
            c.kind = ItemKind::Ammunition;
            c.registered = enter(c.kind, r.Ammunitions, r.Ammodex, r.Ammoloc, row, loc, text);
        } else if ((row = at.equipment) >= 0 || (row = at.shortEquipment) >= 0) {
            c.kind = ItemKind::Gear;
            c.registered = enter(c.kind, r.Equipments, r.Equipdex, r.Equiploc, row, loc, text);
        }
    }
    if (c.kind == ItemKind::None) {
        if ((row = at.actuator) >= 0) {
            c.kind = ItemKind::Fixed;
            c.registered = enter(c.kind, r.Actuators, r.Actdex, r.Actloc, row, loc, text);
        } else if ((row = at.null) >= 0) {
            c.kind = ItemKind::NullSlot;
            c.registered = enter(c.kind, r.NullSlots, r.Nulldex, r.Nullloc, row, loc, text);
        }
    }
    c.row = static_cast<int16_t>(row);
    if (what != nullptr) *what = c;
    return result;
}
