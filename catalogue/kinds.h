// The kinds of item a critical line can become, and every fact about each:
// the class number the mech file stores, its name in messages and in the
// tools' output, the catalogue table its rows index, and whether a sheet
// marks its further slots with item number 0 lines. Every program reads this
// one table.
#pragma once

#include <cstdint>

#include "catalogue/catalogue.h"

// What a critical line became; None for a line that matched nothing. Gear is
// the equipment kind, Fixed the actuators and fixed systems.
enum class ItemKind : int8_t { None, Weapon, Ammunition, Gear, Fixed, NullSlot, Continuation };
constexpr int NumKinds = 6;

// MechCriticals.Class: which catalogue table a slot's row indexes. Class 5 is unused.
enum CritClass : int8_t {
    ClassNull = 0,
    ClassWeapon = 1,
    ClassAmmo = 2,
    ClassEquipment = 3,
    ClassActuator = 4,
    ClassContinue = 6,
};

struct KindRow {
    ItemKind kind;
    CritClass cls;                 // the class number in the mech file
    const char *name;              // in messages and mepcheck's report
    const char *key;               // in mecdump's text and JSON
    int16_t rows;                  // rows of its catalogue table
    const char *(*text)(int row);  // bare catalogue text of a row
    bool continued;                // further slots are item number 0 lines
};

// Rows in ItemKind order, so that row kind - 1 describes a kind.
inline constexpr KindRow Kinds[NumKinds] = {
    //  kind                    class           message name           key             rows       text           continued
    {ItemKind::Weapon,       ClassWeapon,    "weapon",              "weapon",       Weaps,     weaponText,    true},
    {ItemKind::Ammunition,   ClassAmmo,      "ammunition",          "ammunition",   Ammos,     ammoText,      true},
    {ItemKind::Gear,         ClassEquipment, "equipment",           "equipment",    Equips,    equipmentText, true},
    {ItemKind::Fixed,        ClassActuator,  "actuator",            "actuator",     Acts,      actuatorText,  false},
    {ItemKind::NullSlot,     ClassNull,      "empty or structural", "empty",        Nulls,     nullText,      false},
    {ItemKind::Continuation, ClassContinue,  "continuation",        "continuation", Continues, continueText,  true},
};
static_assert(Kinds[static_cast<int>(ItemKind::Continuation) - 1].kind == ItemKind::Continuation);

// The row of a kind; nullptr for None.
constexpr const KindRow *kindRow(ItemKind kind) {
    return kind == ItemKind::None ? nullptr : &Kinds[static_cast<int>(kind) - 1];
}

// The row of a crit class; nullptr for a number that is no class.
constexpr const KindRow *classRow(int cls) {
    for (const KindRow &k : Kinds)
        if (k.cls == cls) return &k;
    return nullptr;
}

// The kind's name in messages: "weapon", "ammunition", ... "unrecognised".
constexpr const char *kindName(ItemKind kind) { return kind == ItemKind::None ? "unrecognised" : kindRow(kind)->name; }

// The bare catalogue text of row `row` of the table that crit class `cls`
// indexes; nullptr for an unknown class or a row outside the table.
constexpr const char *critText(int cls, int row) {
    const KindRow *k = classRow(cls);
    return k != nullptr && row >= 0 && row < k->rows ? k->text(row) : nullptr;
}
