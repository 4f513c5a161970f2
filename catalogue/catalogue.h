// The searched catalogue tables, derived at compile time from the rows of
// DATA1.h: the padded and bare form of each text, the rear texts, the slot
// sizes and the shots. The padded, bare and rear tables of one kind share
// their row numbers.
#pragma once

#include <cstdint>

#include "catalogue/DATA1.h"

constexpr int PaddedLen = 17;  // a padded text is filled with blanks to this length

constexpr int16_t Weaps = sizeof WeaponRows / sizeof WeaponRows[0];
constexpr int16_t Ammos = Weaps;  // ammunition row i feeds weapon i
constexpr int16_t Continues = sizeof ContinueRows / sizeof ContinueRows[0];
constexpr int16_t Acts = sizeof ActuatorRows / sizeof ActuatorRows[0];
constexpr int16_t Equips = sizeof EquipmentRows / sizeof EquipmentRows[0];
constexpr int16_t Nulls = sizeof NullRows / sizeof NullRows[0];
static_assert(Weaps == 52 && Continues == 12 && Acts == 15 && Equips == 4 && Nulls == 4,
              "the row numbers are part of the mech file format");

// Actuator, equipment and null rows that allocation, the arm codes and the
// MTF bridge key on.
constexpr int ActLowerArm = 2;
constexpr int ActHand = 3;
constexpr int ActEngine = 8;     // "Fusion Engine": a side torso's engine slot is the XL Engine's
constexpr int ActXLEngine = 14;  // the tonnage rule, the hatchet flag and arm code 5
constexpr int EquipHeatSink = 0;
constexpr int EquipCASE = 2;
constexpr int NullEmpty = 0;     // "Empty": a free slot

// A table of N texts of at most W characters each, stored in place so that the
// whole table is a compile-time constant.
template <int N, int W>
struct TextColumn {
    char row[N][W + 1];
    constexpr const char *operator[](int i) const { return row[i]; }
};

constexpr int textLength(const char *text) {
    int len = 0;
    while (text[len] != 0) ++len;
    return len;
}

// Copies `text` (prefixed by `prefix`) into `out`, filling with blanks up to
// `padTo` characters; padTo 0 keeps the text bare.
template <int W>
constexpr void putText(char (&out)[W], const char *prefix, const char *text, int padTo) {
    int len = 0;
    for (int i = 0; prefix[i] != 0; ++i) out[len++] = prefix[i];
    for (int i = 0; text[i] != 0; ++i) out[len++] = text[i];
    while (len < padTo) out[len++] = ' ';
    out[len] = 0;
}

// A column of N texts: `text(i)` is row i's text and `padded(i)` says whether
// the column holds it padded or bare.
template <int N, typename Text, typename Padded>
constexpr TextColumn<N, PaddedLen> makeColumn(Text text, Padded padded) {
    TextColumn<N, PaddedLen> column{};
    for (int i = 0; i < N; ++i) putText(column.row[i], "", text(i), padded(i) ? PaddedLen : 0);
    return column;
}

constexpr const char *weaponText(int i) { return WeaponRows[i].weapon; }
constexpr const char *ammoText(int i) { return WeaponRows[i].ammo; }
constexpr const char *continueText(int i) { return ContinueRows[i].text; }
constexpr const char *actuatorText(int i) { return ActuatorRows[i]; }
constexpr const char *equipmentText(int i) { return EquipmentRows[i]; }
constexpr const char *nullText(int i) { return NullRows[i].text; }
constexpr bool always(int) { return true; }
constexpr bool never(int) { return false; }

// The rear exception of weapon row i, or nullptr.
constexpr const char *rearException(int i) {
    for (const RearException &e : RearExceptions)
        if (e.row == i) return e.text;
    return nullptr;
}

inline constexpr auto Weap = makeColumn<Weaps>(weaponText, always);
inline constexpr auto ShortWeap = makeColumn<Weaps>(weaponText, never);
// Padded weapon texts, except the two rows whose rear form is held instead.
inline constexpr auto RearWeap = makeColumn<Weaps>(
    [](int i) { return rearException(i) != nullptr ? rearException(i) : weaponText(i); },
    [](int i) { return rearException(i) == nullptr; });
inline constexpr auto Ammo = makeColumn<Ammos>(ammoText, [](int i) { return WeaponRows[i].ammoPadded; });
inline constexpr auto ShortAmmo = makeColumn<Ammos>(ammoText, [](int i) { return WeaponRows[i].shortAmmoPadded; });
inline constexpr auto Continue = makeColumn<Continues>(continueText, [](int i) { return ContinueRows[i].padded; });
inline constexpr auto Actuator = makeColumn<Acts>(actuatorText, never);
inline constexpr auto Equipment = makeColumn<Equips>(equipmentText, always);
inline constexpr auto ShortEquipment = makeColumn<Equips>(equipmentText, never);
inline constexpr auto Null = makeColumn<Nulls>(nullText, [](int i) { return NullRows[i].padded; });

// The rear text of row i: "(R) " and the padded weapon text, 21 characters.
constexpr int RearTextLen = 4 + PaddedLen;
inline constexpr auto RearText = [] {
    TextColumn<Weaps, RearTextLen> column{};
    for (int i = 0; i < Weaps; ++i) putText(column.row[i], "(R) ", WeaponRows[i].weapon, RearTextLen);
    return column;
}();

constexpr int16_t weapSize(int row) { return WeaponRows[row].size; }
constexpr int16_t ammoState(int row) { return WeaponRows[row].shots; }

// Compile-time checks of the forms the classifier depends on.
constexpr bool sameText(const char *a, const char *b) {
    int i = 0;
    while (a[i] != 0 && a[i] == b[i]) ++i;
    return a[i] == b[i];
}
static_assert(sameText(Weap[2], "Medium Laser     "));
static_assert(sameText(RearWeap[2], "(R) Medium Laser") && sameText(RearWeap[3], Weap[3]));
static_assert(sameText(Ammo[0], "Flamer") && sameText(Ammo[5], " Ammo AC/2       "));
static_assert(sameText(ShortAmmo[22], "Pulse Med Laser  ") && sameText(ShortAmmo[5], " Ammo AC/2"));
static_assert(textLength(Continue[8]) == PaddedLen && textLength(RearText[0]) == RearTextLen);
static_assert(sameText(Null[1], "Ferro Fibre      ") && sameText(Null[3], "TSM"));
