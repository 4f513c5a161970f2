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

// Actuator and equipment rows that allocation and the arm codes key on.
constexpr int ActLowerArm = 2;
constexpr int ActHand = 3;
constexpr int ActXLEngine = 14;  // the tonnage rule, the hatchet flag and arm code 5
constexpr int EquipHeatSink = 0;
constexpr int EquipCASE = 2;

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

enum class Form { Bare, Padded };

template <int N, int W, typename Pick>
constexpr TextColumn<N, W> makeColumn(Pick pick) {
    TextColumn<N, W> column{};
    for (int i = 0; i < N; ++i) {
        const char *text = nullptr;
        Form form = Form::Bare;
        pick(i, text, form);
        putText(column.row[i], "", text, form == Form::Padded ? PaddedLen : 0);
    }
    return column;
}

inline constexpr auto Weap = makeColumn<Weaps, PaddedLen>([](int i, const char *&t, Form &f) {
    t = WeaponRows[i].weapon;
    f = Form::Padded;
});
inline constexpr auto ShortWeap = makeColumn<Weaps, PaddedLen>([](int i, const char *&t, Form &f) {
    t = WeaponRows[i].weapon;
    f = Form::Bare;
});
inline constexpr auto RearWeap = makeColumn<Weaps, PaddedLen>([](int i, const char *&t, Form &f) {
    t = WeaponRows[i].weapon;
    f = Form::Padded;
    for (const RearException &e : RearExceptions)
        if (e.row == i) {
            t = e.text;
            f = Form::Bare;
        }
});
// Rows 0..4 are held bare, the rest padded.
inline constexpr auto Ammo = makeColumn<Ammos, PaddedLen>([](int i, const char *&t, Form &f) {
    t = WeaponRows[i].ammo;
    f = i <= 4 ? Form::Bare : Form::Padded;
});
// Rows 17..23 are held padded, the rest bare.
inline constexpr auto ShortAmmo = makeColumn<Ammos, PaddedLen>([](int i, const char *&t, Form &f) {
    t = WeaponRows[i].ammo;
    f = i >= 17 && i <= 23 ? Form::Padded : Form::Bare;
});
inline constexpr auto Continue = makeColumn<Continues, PaddedLen>([](int i, const char *&t, Form &f) {
    t = ContinueRows[i];
    f = Form::Padded;
});
inline constexpr auto Actuator = makeColumn<Acts, PaddedLen>([](int i, const char *&t, Form &f) {
    t = ActuatorRows[i];
    f = Form::Bare;
});
inline constexpr auto Equipment = makeColumn<Equips, PaddedLen>([](int i, const char *&t, Form &f) {
    t = EquipmentRows[i];
    f = Form::Padded;
});
inline constexpr auto ShortEquipment = makeColumn<Equips, PaddedLen>([](int i, const char *&t, Form &f) {
    t = EquipmentRows[i];
    f = Form::Bare;
});
inline constexpr auto Null = makeColumn<Nulls, PaddedLen>([](int i, const char *&t, Form &f) {
    t = NullRows[i].text;
    f = NullRows[i].padded ? Form::Padded : Form::Bare;
});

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
