// Mech assembly and output: slot allocation, the weapon list, the arm codes
// and the mech file bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "record/mech.h"
#include "driver/run.h"
#include "output/alloc.h"
#include "output/format.h"
#include "output/writer.h"
#include "sheet/classifier.h"
#include "support.h"

namespace {

// The record and the registry these tests fill and read, as a run holds them.
rMech Mech;
ItemRegistry Registry;

// Every test shares the two objects above, so the helpers start from here. Without it, slots,
// counts and registered lines of one test would still be there in the next.
void resetConversion() {
    Mech = rMech{};
    Registry = ItemRegistry{};
}

// The record of the writer's worked files: "Alpha", AB-1, 50 tons.
void alphaRecord() {
    resetConversion();
    Mech.TechBase = 1;
    strcpy(Mech.Name, "Alpha");
    strcpy(Mech.Code, "AB-1");
    Mech.Tons = 50;
    Mech.Walk = 5;
    Mech.Jump = 3;
    Mech.HeatSinks = 10;
    Mech.EngineType = 1;
    // Both lists follow the location order HD, CT, RT, LT, RA, LA, RL, LL. The armour list then
    // adds three rear values, so 20 is the front of CT and 6 its rear.
    const int16_t armour[] = {9, 20, 15, 15, 10, 10, 12, 12, 6, 5, 5};
    const int16_t structure[] = {3, 16, 12, 12, 8, 8, 12, 12};
    // This copies raw bytes, so the local arrays must keep the element type of the record's
    // fields.
    memcpy(Mech.Armour, armour, sizeof armour);
    memcpy(Mech.Struct, structure, sizeof structure);
}

// Runs SaveMech in a scratch directory; gives the file and what was printed.
struct Saved {
    int16_t result;
    std::string file, out;
};
// The order matters: SaveMech writes to a relative name, so the folder is changed first and the
// file is read back before the old folder is restored. The checks are EXPECT because a gtest
// ASSERT cannot be used in a function that returns a value.
Saved save() {
    ScratchDir dir;
    char cwd[4096];
    EXPECT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(chdir(dir.path.c_str()), 0);
    CapturedStdout captured;
    Saved s;
    s.result = SaveMech(&Mech, Registry);
    s.out = captured.text();
    s.file = readFile(std::string(Mech.Code) + ".mec");
    EXPECT_EQ(chdir(cwd), 0);
    return s;
}

TEST(Writer, MinimalFile) {
    alphaRecord();
    Saved s = save();
    EXPECT_EQ(s.result, 0);
    std::string expected = readFile(std::string(FIXTURES_DIR) + "/alpha-minimal.mec");
    // The size is pinned first and stops the test, so a missing or altered fixture is not mistaken
    // for a fault in the writer.
    ASSERT_EQ(expected.size(), 79u);
    EXPECT_EQ(s.file, expected);
    EXPECT_EQ(s.out, "");
}

TEST(Writer, OneWeaponInTheRightArm) {
    alphaRecord();
    // Four Class 4 slots of types 0 to 3 fill the arm in order, and the weapon of row 2 follows
    // them as Class 1, Type 2.
    const MechCriticals arm[] = {{4, 0, 1, 0}, {4, 1, 1, 0}, {4, 2, 1, 0}, {4, 3, 1, 0}, {1, 2, 1, 0}};
    memcpy(Mech.Crit[RA], arm, sizeof arm);
    // The slot count is kept apart from the slots, so it must be set by hand to match the five
    // copied above.
    Mech.CritSlot[RA] = 5;
    RegistryList &weapons = listOf(Registry, ItemKind::Weapon);
    weapons.count = 1;
    // Registry entries are numbered from 1, so the first weapon sits at index 1, while the printed
    // list numbers it 0.
    weapons.row[1] = 2;
    weapons.loc[1] = RA;
    Saved s = save();
    std::string expected = readFile(std::string(FIXTURES_DIR) + "/alpha-one-weapon.mec");
    // Five slots and one weapon add 22 bytes to the 79 of the minimal file.
    ASSERT_EQ(expected.size(), 101u);
    EXPECT_EQ(s.file, expected);
    EXPECT_EQ(s.out, "0 : T 2  L 4 \n");
}

// The texts run from empty to 39 characters, which take 40 bytes with their NUL. An empty code
// still makes a file, named just ".mec".
TEST(Writer, LengthFollowsTheTextsAndCounts) {
    struct Case {
        const char *name, *code;
    } cases[] = {{"", ""}, {"A", "B"}, {"123456789012345678901234567890123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abc"}};
    for (const Case &c : cases) {
        alphaRecord();
        strcpy(Mech.Name, c.name);
        strcpy(Mech.Code, c.code);
        Saved s = save();
        size_t n = strlen(c.name), k = strlen(c.code);
        FileLayout l = layoutOf(n, k, 0, 0);
        // This must stop the test on a mismatch, because the offsets used below could otherwise
        // lie past the end of the file, where substr throws.
        ASSERT_EQ(s.file.size(), l.size) << c.code;
        EXPECT_EQ(s.file.substr(l.name, n + 1), std::string(c.name) + '\0');
        EXPECT_EQ(s.file.substr(l.code, k + 1), std::string(c.code) + '\0');
        for (size_t m : l.marker) EXPECT_EQ(s.file[m], '\x7f') << c.code << " " << m;
    }
}

// The refusal has to come before any effect: result 1, no weapon line on standard output, no file
// in the folder, and a reason that quotes the code. The steps of save() are repeated here because
// that helper neither captures standard error nor lists the folder.
TEST(Writer, CodeWithSlashIsRefused) {
    alphaRecord();
    strcpy(Mech.Code, "../AB");
    ScratchDir dir;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    CapturedStdout captured;
    testing::internal::CaptureStderr();
    EXPECT_EQ(SaveMech(&Mech, Registry), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(captured.text(), "");
    EXPECT_EQ(listDir(dir.path), std::vector<std::string>{});
    EXPECT_NE(err.find("'../AB' holds '/'"), std::string::npos) << err;
    ASSERT_EQ(chdir(cwd), 0);
}

// A slot counts only when class, type and position all fit. Types 0 to 3 in order give 4, and
// without the last they give 3. Type 3 moved up to slot 2 gives 2, the same as an empty arm.
TEST(ArmCodes, Table) {
    struct Case {
        std::vector<MechCriticals> slots;
        int16_t code;
    } cases[] = {
        {{{4, 0, 1, 0}, {4, 1, 1, 0}, {4, 2, 1, 0}, {4, 3, 1, 0}}, 4},
        {{{4, 0, 1, 0}, {4, 1, 1, 0}, {4, 2, 1, 0}}, 3},
        {{{4, 0, 1, 0}, {4, 1, 1, 0}, {4, 2, 1, 0}, {1, 3, 1, 0}}, 3},  // a weapon of row 3 is no hand
        {{{4, 0, 1, 0}, {4, 1, 1, 0}, {4, 3, 1, 0}}, 2},               // a hand in slot 2
        {{{4, 0, 1, 0}, {4, 1, 1, 0}}, 2},
        {{{4, 0, 1, 0}, {4, 1, 1, 0}, {1, 2, 1, 0}, {4, 14, 4, 0}}, 5},
        {{}, 2},
    };
    for (const Case &c : cases) {
        resetConversion();
        for (size_t j = 0; j < c.slots.size(); ++j) Mech.Crit[LA][j] = c.slots[j];
        Mech.CritSlot[LA] = static_cast<int16_t>(c.slots.size());
        EXPECT_EQ(armCode(Mech, LA), c.code) << c.slots.size();
        // The right arm stays empty in every case, so its code must remain 2 whatever the left arm
        // holds.
        EXPECT_EQ(armCode(Mech, RA), 2);
    }
}

// Registers the critical lines in order and allocates.
void allocate(const std::vector<std::string> &lines, int tons = 50, int doubleSinks = 0,
              Placement *placement = nullptr) {
    resetConversion();
    Mech.Tons = static_cast<int16_t>(tons);
    Mech.HeatSinkType = static_cast<int16_t>(doubleSinks);
    // What the reading and allocation print is swallowed here. The capture ends with this
    // function, so a test can open its own afterwards.
    CapturedStdout quiet;
    for (const std::string &l : lines) {
        // readCrit is handed a writable buffer, so each line is copied. A line of more than 29
        // characters would be cut here without notice.
        char buf[30];
        snprintf(buf, sizeof buf, "%s", l.c_str());
        readCrit(&Registry, buf);
    }
    // Allocation runs once, after all lines are registered, because the slots are ordered by kind
    // across the whole sheet.
    allocCrits(&Mech, Registry, placement);
}

// Gives each slot as (Class Type Size Status). Status is shown unsigned, so the -1 of a rear
// weapon reads 255 and a count of 200 stays 200.
std::string slotsOf(int loc) {
    std::string s;
    for (int j = 0; j < Mech.CritSlot[loc]; ++j) {
        const MechCriticals &c = Mech.Crit[loc][j];
        char buf[32];
        snprintf(buf, sizeof buf, "%s(%d %d %d %d)", j ? " " : "", c.Class, c.Type, c.Size,
                 static_cast<uint8_t>(c.Status));
        s += buf;
    }
    return s;
}

// In RA the classes come out as 4, 1, 2, 3, 0, 6, whatever the order of the lines. Within one kind
// the sheet order holds: in LL the RL-10 ammunition stays ahead of the AC/20.
TEST(Allocation, KindsBeforeSheetOrder) {
    allocate({" 1 RA  Medium Laser", " 2 RA  Shoulder", " 3 RA  Upper Arm", " 4 RA  Empty", " 5 RA  Heat Sink",
              " 6 RA   Ammo MG - Full", " 7 RA  (C)Auto Cannon/20", " 8 RA  Hand", " 9 RA  Auto Cannon/20",
              "10 CT  (R) Medium Laser", "11 LL   Ammo RL-10", "12 LL   Ammo AC/20"});
    EXPECT_EQ(slotsOf(RA),
              "(4 0 1 0) (4 1 1 0) (4 3 1 0) (1 2 1 0) (1 8 10 0) (2 9 1 200) (3 0 1 0) (0 0 1 0) (6 8 1 0)");
    EXPECT_EQ(slotsOf(CT), "(1 2 1 255)");
    EXPECT_EQ(slotsOf(LL), "(2 45 1 0) (2 8 1 5)");
    EXPECT_EQ(Mech.HatchetType, 0);
    EXPECT_EQ(Mech.CaseType, 0);
}

// The engine sizes fit (tons + 10) / 15 in 16-bit arithmetic, cut towards zero: 35 gives 45 / 15 =
// 3, and -25 gives -1. For 32767 the sum wraps to -32759, the quotient is -2183, and its low byte
// is 121. The hatchet keeps size 1 at every tonnage.
TEST(Allocation, TonnageRule) {
    struct Case {
        int tons, size;
    } cases[] = {{20, 2}, {25, 2}, {30, 2}, {35, 3}, {45, 3}, {50, 4}, {60, 4}, {65, 5},
                 {75, 5}, {80, 6}, {90, 6}, {95, 7}, {100, 7}, {-25, -1}, {32767, 121}};
    for (const Case &c : cases) {
        allocate({" 1 CT  XL Engine", " 2 CT  XL Engine", " 3 CT  Hatchet"}, c.tons);
        EXPECT_EQ(slotsOf(CT), "(4 14 " + std::to_string(static_cast<int8_t>(c.size)) + " 0) (4 14 " +
                                   std::to_string(static_cast<int8_t>(c.size)) + " 0) (4 13 1 0)")
            << c.tons;
        EXPECT_EQ(Mech.HatchetType, 1) << c.tons;
    }
    // The location decides the hatchet type: CT gave 1 above, while the left arm gives 0.
    allocate({" 1 LA  Hatchet"});
    EXPECT_EQ(Mech.HatchetType, 0);
}

TEST(Allocation, HeatSinkAndCaseRules) {
    const std::vector<std::string> lines = {" 1 LT  Heat Sink", " 2 LT  Jump Jet", " 3 LT  Artemis IV FCS",
                                            " 4 LT  CASE", " 5 RT  CASE"};
    allocate(lines, 50, 0);
    EXPECT_EQ(slotsOf(LT), "(3 0 1 0) (3 1 1 0) (3 3 1 0) (3 2 1 0)");
    // Only the heat sink changes with the sink type, from size 1 to size 3; the other gear keeps
    // its size.
    allocate(lines, 50, 1);
    EXPECT_EQ(slotsOf(LT), "(3 0 3 0) (3 1 1 0) (3 3 1 0) (3 2 1 0)");
    EXPECT_EQ(Mech.CaseType, 1);
    // Each CASE adds 1 << location: LT is 3 and RT is 2, so 8 + 4 = 12.
    EXPECT_EQ(Mech.CaseLoc, 12);
    allocate({" 1 LT  CASE", " 2 LT  CASE"});
    // The bits are added, not combined with OR, so a second CASE in LT gives 8 + 8 = 16. For LL,
    // location 7, it is 128 + 128 = 256.
    EXPECT_EQ(Mech.CaseLoc, 16);
    allocate({" 1 LL  CASE", " 2 LL  CASE"});
    EXPECT_EQ(Mech.CaseLoc, 256);
}

TEST(Allocation, EntriesWithoutAPlace) {
    std::vector<std::string> lines;
    for (int i = 0; i < 13; ++i) lines.push_back(" 1 HD  Empty");
    lines.push_back(" 1 xx  CASE");
    lines.push_back(" 1 xx  Medium Laser");
    Placement placement;
    memset(&placement, 1, sizeof placement);  // every mark is set afresh
    testing::internal::CaptureStderr();
    allocate(lines, 50, 0, &placement);
    std::string err = testing::internal::GetCapturedStderr();
    // The 13th Empty, the CASE and the laser found no place; the first 12 Empty did.
    const auto missed = [&placement](ItemKind kind) {
        std::string s;
        // Entries count from 1, while the kinds are shifted down by one to index the table.
        for (int i = 1; i < RegistrySize; ++i)
            if (placement.missed[static_cast<int>(kind) - 1][i]) s += " " + std::to_string(i);
        return s;
    };
    EXPECT_EQ(missed(ItemKind::NullSlot), " 13");
    EXPECT_EQ(missed(ItemKind::Gear), " 1");
    EXPECT_EQ(missed(ItemKind::Weapon), " 1");
    EXPECT_EQ(missed(ItemKind::Fixed) + missed(ItemKind::Ammunition) + missed(ItemKind::Continuation), "");
    EXPECT_EQ(Mech.CritSlot[HD], 12);
    EXPECT_EQ(Mech.CaseType, 1);
    // A CASE without a location still sets the type above, but adds nothing to the location sum.
    EXPECT_EQ(Mech.CaseLoc, 0);
    int16_t total = 0;
    for (int loc = 0; loc < NumLocations; ++loc) total += Mech.CritSlot[loc];
    // Summing over all locations shows that the items without a place were not put into some other
    // location.
    EXPECT_EQ(total, 12);
    EXPECT_NE(err.find("HD already holds 12 slots; 'Empty' not placed"), std::string::npos) << err;
    EXPECT_NE(err.find("'CASE' has no location code"), std::string::npos) << err;
    EXPECT_NE(err.find("'Medium Laser' has no location code"), std::string::npos) << err;
}

// A rear weapon is listed at its location plus 7: CT 1 gives 8, HD 0 gives 7, LL 7 gives 14. The
// unknown location -1 gives 6 with the rear mark and stays -1 without it.
TEST(WeaponList, LocationsAndLines) {
    allocate({" 1 RA  Medium Laser", " 2 xx  Medium Laser", " 3 xx  (R) Medium Laser", " 4 CT  (R) Medium Laser",
              " 5 HD  (R) Medium Laser", " 6 LL  (R) Medium Laser", " 7 LT  LRM-20"});
    CapturedStdout captured;
    genWeaponTable(&Mech, Registry);
    EXPECT_EQ(captured.text(),
              "0 : T 2  L 4 \n1 : T 2  L -1 \n2 : T 2  L 6 \n3 : T 2  L 8 \n4 : T 2  L 7 \n5 : T 2  L 14 \n"
              "6 : T 13  L 3 \n");
    EXPECT_EQ(Mech.Weapons, 7);
}

// Three limits meet here: all 45 lines are registered, 40 are listed and 12 fit into CT. The list
// is therefore built from the registry and not from the slots.
TEST(WeaponList, FortyAtMost) {
    std::vector<std::string> lines;
    for (int i = 0; i < 45; ++i) lines.push_back(" 1 CT  Flamer");
    testing::internal::CaptureStderr();
    allocate(lines);
    {
        CapturedStdout quiet;
        genWeaponTable(&Mech, Registry);
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(listOf(Registry, ItemKind::Weapon).count, 45);
    EXPECT_EQ(Mech.Weapons, 40);
    EXPECT_EQ(Mech.CritSlot[CT], 12);
    EXPECT_NE(err.find("more than 40 weapons; 'Flamer' not listed"), std::string::npos) << err;
}

}  // namespace
