// The mech file format, in one place: four sections, each ended by the byte
// 127, every number one byte (the low 8 bits of the record's value).
//
//   header   0, tech base, the file mark, name 0, code 0, the header numbers
//            of HeaderFields (type .. right arm), 11 armour, 8 structure
//   types    the 16 type codes of TypeFields
//   weapons  count, then row and location of each weapon
//   slots    for each of the 8 locations: count, then class, row, size and
//            status of each slot
//
// The writer lays the file out from these facts; the reader walks it field by
// field with the same ones, and the tests hold one against the other.
#pragma once

#include <cstddef>
#include <cstdint>

#include "catalogue/catalogue.h"
#include "record/mech.h"

constexpr unsigned char SectionMarker = 127;

// What follows the tech base: "KOR0.1a", its 0 byte and three fixed bytes.
inline constexpr unsigned char FileMark[] = {'K', 'O', 'R', '0', '.', '1', 'a', 0, 0x31, 0x39, 0x41};
constexpr size_t FileMarkLen = sizeof FileMark;

constexpr size_t MaxTextLen = TextLen - 1;  // characters of the name and of the code
constexpr size_t WeaponEntry = 2;           // row, location
constexpr size_t SlotEntry = 4;             // class, row, size, status

// The type section, in file order: the record field of each code, its names
// in mecdump's text and JSON, and how its values 0 and 1 read for people (the
// last code is a sum, not a flag).
struct TypeField {
    int16_t rMech::*field;
    const char *name;
    const char *key;
    const char *zero, *one;
};
inline constexpr TypeField TypeFields[] = {
    //  record field          text name              JSON key                0           1
    {&rMech::EngineType,   "engine",              "engine",              "standard", "XL"},           //  0
    {&rMech::GyroType,     "gyro",                "gyro",                "standard", "special"},      //  1
    {&rMech::CockPitType,  "cockpit",             "cockpit",             "standard", "special"},      //  2
    {&rMech::SensorType,   "sensors",             "sensors",             "standard", "special"},      //  3
    {&rMech::MyomerType,   "myomer",              "myomer",              "standard", "special"},      //  4
    {&rMech::StructType,   "structure",           "structure",           "standard", "Endo Steel"},   //  5
    {&rMech::ArmourType,   "armour",              "armour",              "standard", "Ferro Fibre"},  //  6
    {&rMech::HeatSinkType, "heat sinks",          "heat_sinks",          "single",   "double"},       //  7
    {&rMech::NullSigType,  "null signature",      "null_signature",      "none",     "fitted"},       //  8
    {&rMech::HatchetType,  "hatchet",             "hatchet",             "not set",  "set"},          //  9
    {&rMech::BAPType,      "BAP",                 "bap",                 "none",     "fitted"},       // 10
    {&rMech::ECMType,      "ECM",                 "ecm",                 "none",     "fitted"},       // 11
    {&rMech::CompType,     "targeting computer",  "targeting_computer",  "none",     "fitted"},       // 12
    {&rMech::ARTType,      "Artemis",             "artemis",             "none",     "fitted"},       // 13
    {&rMech::CaseType,     "CASE",                "case",                "none",     "fitted"},       // 14
    {&rMech::CaseLoc,      "CASE locations",      "case_locations",      nullptr,    nullptr},        // 15
};
constexpr size_t TypeCodes = sizeof TypeFields / sizeof TypeFields[0];
static_assert(TypeCodes == 16);
constexpr int CaseLocationsCode = CaseLocationsTypeCode;  // the sum of 1 << location over CASE items

// A mech file taken apart, as the reader gives it. Texts point into the
// file's bytes.
struct MechSlot {
    uint8_t Class, Type, Size, Status;
};

struct MechFileView {
    uint8_t techBase;
    const char *name, *code;  // NUL-terminated within the file
    size_t nameLen, codeLen;
    uint8_t type, tons, walk, jump, heatSinks, leftArm, rightArm;
    uint8_t armour[NumArmour], structure[NumLocations];
    uint8_t types[TypeCodes];  // engine .. CASE locations, in file order (TypeFields)
    int weapons;
    struct {
        uint8_t type, loc;
    } weapon[MaxWeapons];
    int slots[NumLocations];
    MechSlot slot[NumLocations][MaxSlots];
};

// The header's body type codes, and the arm actuator codes with what gives
// each: the first row whose actuator stands in that slot of the arm (the
// last row always matches), and how people read it.
constexpr const char *bodyTypeText(int code) { return code == 1 ? "quad" : "biped"; }
struct ArmCodeRow {
    int16_t code;
    int8_t slot, actuator;  // -1 for the row that always matches
    const char *text;       // nullptr: "actuator N in slot S", from the row
};
inline constexpr ArmCodeRow ArmCodes[] = {
    //  code slot  actuator     reading
    {   5,   3,   ActXLEngine, nullptr},  // the XL Engine's row: "actuator 14 in slot 3"
    {   4,   3,   ActHand,     "lower arm and hand actuators"},
    {   3,   2,   ActLowerArm, "lower arm actuator"},
    {   2,  -1,   -1,          "no lower arm actuator"},
};
constexpr size_t NumArmCodes = sizeof ArmCodes / sizeof ArmCodes[0];

// The reading of each row of ArmCodes, in the same order.
struct ArmReadings {
    char text[NumArmCodes][32];
};
inline constexpr ArmReadings ArmCodeReadings = [] {
    ArmReadings r{};
    for (size_t i = 0; i < NumArmCodes; ++i) {
        char *out = r.text[i];
        size_t n = 0;
        auto put = [&out, &n](const char *s) {
            while (*s != 0) out[n++] = *s++;
        };
        auto number = [&out, &n](int v) {
            char digits[8] = {};
            size_t k = 0;
            do digits[k++] = static_cast<char>('0' + v % 10);
            while ((v /= 10) > 0);
            while (k > 0) out[n++] = digits[--k];
        };
        if (ArmCodes[i].text != nullptr) {
            put(ArmCodes[i].text);
            continue;
        }
        put("actuator ");
        number(ArmCodes[i].actuator);
        put(" in slot ");
        number(ArmCodes[i].slot);
    }
    return r;
}();

// An arm actuator code 2..5 of the header as people read it.
constexpr const char *armCodeText(int code) {
    for (size_t i = 0; i < NumArmCodes; ++i)
        if (ArmCodes[i].code == code) return ArmCodeReadings.text[i];
    return "not an arm code";
}

// The tech base code 0..3 of the header as people read it.
constexpr int MaxTechBase = 3;
constexpr const char *techBaseText(int code) {
    constexpr const char *Texts[MaxTechBase + 1] = {"other", "Inner Sphere 2750", "Inner Sphere 3050",
                                                    "Inner Sphere 3055"};
    return code >= 0 && code <= MaxTechBase ? Texts[code] : "not a tech base code";
}

// The header's numbers, in file order: the tech base stands at offset 1,
// before the file mark; the others follow the two texts, one byte each.
// Each row: the record's field and the reader's, where it stands, its name
// in messages, its JSON key, its label in the picture, the label of its line
// in mecdump's text (nullptr: shown on the line before, after " / "), and
// how people read its code (nullptr for a plain number).
struct HeaderField {
    int16_t rMech::*field;
    uint8_t MechFileView::*view;
    bool afterTexts;
    size_t at;  // offset in the file, or after the texts from FileLayout::header
    const char *name, *key, *label, *textLine;
    const char *(*reading)(int code);
};
inline constexpr HeaderField HeaderFields[] = {
    //  record field       view field                    after at  name          JSON key      picture       text line      reading
    {&rMech::TechBase,  &MechFileView::techBase,  false, 1, "tech base",  "tech_base",  "Tech base",  "tech base",   techBaseText},
    {&rMech::Type,      &MechFileView::type,      true,  0, "body type",  "body_type",  "Body",       "body type",   bodyTypeText},
    {&rMech::Tons,      &MechFileView::tons,      true,  1, "tons",       "tons",       "Tons",       "tons",        nullptr},
    {&rMech::Walk,      &MechFileView::walk,      true,  2, "walk",       "walk",       "Walk",       "walk / jump", nullptr},
    {&rMech::Jump,      &MechFileView::jump,      true,  3, "jump",       "jump",       "Jump",       nullptr,       nullptr},
    {&rMech::HeatSinks, &MechFileView::heatSinks, true,  4, "heat sinks", "heat_sinks", "Heat sinks", "heat sinks",  nullptr},
    {&rMech::LeftArm,   &MechFileView::leftArm,   true,  5, "left arm code",  "left_arm",  "Left arm",  "left arm",  armCodeText},
    {&rMech::RightArm,  &MechFileView::rightArm,  true,  6, "right arm code", "right_arm", "Right arm", "right arm", armCodeText},
};
constexpr size_t NumHeaderFields = sizeof HeaderFields / sizeof HeaderFields[0];
constexpr size_t HeaderNumbers = NumHeaderFields - 1;  // after the texts: type .. right arm

// The row of a record field in HeaderFields, or -1; headerField gives the
// row itself, for a field that has one (a compile-time error otherwise).
constexpr int headerIndex(int16_t rMech::*field) {
    for (size_t i = 0; i < NumHeaderFields; ++i)
        if (HeaderFields[i].field == field) return static_cast<int>(i);
    return -1;
}
constexpr const HeaderField &headerField(int16_t rMech::*field) { return HeaderFields[headerIndex(field)]; }

constexpr bool headerInOrder() {
    // The tech base first, at 1; then the numbers after the texts, 0, 1, 2 ...
    if (HeaderFields[0].afterTexts || HeaderFields[0].at != 1) return false;
    for (size_t i = 1; i < NumHeaderFields; ++i)
        if (!HeaderFields[i].afterTexts || HeaderFields[i].at != i - 1 || HeaderFields[i].name == nullptr) return false;
    return HeaderFields[1].textLine != nullptr;
}
static_assert(headerInOrder(), "the writer and the reader take the rows in file order");
static_assert(headerIndex(&rMech::RightArm) == NumHeaderFields - 1 && headerIndex(&rMech::EngineType) < 0);

// Index of a record field in the type section, or -1.
constexpr int typeCode(int16_t rMech::*field) {
    for (size_t i = 0; i < TypeCodes; ++i)
        if (TypeFields[i].field == field) return static_cast<int>(i);
    return -1;
}
static_assert(typeCode(&rMech::CaseLoc) == CaseLocationsCode);
static_assert(typeCode(&rMech::HatchetType) == HatchetTypeCode && typeCode(&rMech::CaseType) == CaseTypeCode,
              "the type codes of the kinds' record flags");

// The bytes of the record's -1: the slot status of a rear-mounted weapon and
// of ammunition without shots, and the place of a weapon list entry without
// a location.
constexpr unsigned char RearStatus = 255, NoShotsStatus = 255;
// A weapon list entry's location: the location index, the location +
// RearOffset for a rear-mounted weapon (up to LL + RearOffset), or none.
constexpr unsigned char NoWeaponLocation = 255;
constexpr int MaxWeaponLocation = LL + RearOffset;

// Where each part of a file stands, from its two text lengths and its counts.
struct FileLayout {
    size_t name, code, header, armour, structure;
    size_t marker[4];  // the four section markers
    size_t types, weapons, slots, size;
};

constexpr FileLayout layoutOf(size_t nameLen, size_t codeLen, size_t weapons, size_t slots) {
    FileLayout l{};
    l.name = 2 + FileMarkLen;
    l.code = l.name + nameLen + 1;
    l.header = l.code + codeLen + 1;
    l.armour = l.header + HeaderNumbers;
    l.structure = l.armour + NumArmour;
    l.marker[0] = l.structure + NumLocations;
    l.types = l.marker[0] + 1;
    l.marker[1] = l.types + TypeCodes;
    l.weapons = l.marker[1] + 1;  // the count, then the entries
    l.marker[2] = l.weapons + 1 + WeaponEntry * weapons;
    l.slots = l.marker[2] + 1;  // eight counts, each followed by its entries
    l.marker[3] = l.slots + NumLocations + SlotEntry * slots;
    l.size = l.marker[3] + 1;
    return l;
}
static_assert(layoutOf(0, 0, 0, 0).size == 70, "a file is 70 + name + code + 2W + 4S bytes");
static_assert(layoutOf(5, 4, 0, 0).marker[0] == 15 + 5 + 4 + 26);

// The largest file: both texts at 39 characters, 40 weapons, 12 slots a location.
constexpr size_t MaxMechFile = layoutOf(MaxTextLen, MaxTextLen, MaxWeapons, NumLocations * MaxSlots).size;

// Where the header field `h` stands in a file of layout `l`.
constexpr size_t headerOffset(const FileLayout &l, const HeaderField &h) { return h.afterTexts ? l.header + h.at : h.at; }
