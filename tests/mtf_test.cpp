// MTF unit files: the name table's spellings of the catalogue's items, the
// reader, units to sheets and mech files, mech files to units and back, as
// tables of cases and as whole runs of mtf2mep and mec2mtf.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/text.h"
#include "catalogue/mtfnames.h"
#include "driver/run.h"
#include "mtf/sheet.h"
#include "mtf/unit.h"
#include "mtf/writer.h"
#include "output/mecfile.h"
#include "sheet/classifier.h"
#include "support.h"

namespace {

// One row of the name table: the name and the kind of unit go in, the other fields are what the
// lookup must give. For a row of kind None only tech and suffixes are compared besides the null
// item, so its -1 and 1 are fillers.
struct NameCase {
    const char *name;
    // Goes to the lookup as its third argument and settles the build of a name that carries no
    // prefix: "LRM 15" fills 3 slots with false and 2 with true.
    bool clanUnit;
    ItemKind kind;  // None: the catalogue holds no such item
    // Counts within the table of its kind, so the same number means different items: 8 is the
    // engine with F, Autocannon/20 with W and the ammunition for it with A.
    int row;
    int slots;      // slot lines of one item
    // What the name itself says of its origin, not what the unit is: "LRM 15" on a Clan unit still
    // gives Unit, though it takes the Clan size.
    MtfTech tech;
    // A set of bits joined with |, since a name can end in more than one suffix: "(R) (omnipod)"
    // gives SuffixRear | SuffixOmnipod. 0 stands for none.
    uint8_t suffixes;
};

// One-letter names keep each case of the table on one line. None keeps its full word so that the
// names the catalogue lacks stand out.
constexpr ItemKind W = ItemKind::Weapon, A = ItemKind::Ammunition, G = ItemKind::Gear, F = ItemKind::Fixed,
                   N = ItemKind::NullSlot, None = ItemKind::None;
// U is for a name without a prefix, IS and CL for one that states its side. A new row needs the
// one its spelling shows, whatever its clanUnit says.
constexpr MtfTech U = MtfTech::Unit, IS = MtfTech::InnerSphere, CL = MtfTech::Clan;

// Every slot name seen three times or more in the survey of published unit
// files, and rarer spellings of the patterns, with what each must be.
const NameCase NameCases[] = {
    // Free slots, fixed systems and actuators.
    {"-Empty-", false, N, 0, 1, U, 0},
    {"Fusion Engine", false, F, 8, 1, U, 0},
    {"Fusion Engine (armored)", false, F, 8, 1, U, SuffixArmored},
    {"Engine", false, F, 8, 1, U, 0},
    {"Gyro", false, F, 9, 1, U, 0},
    {"Gyro (ARMORED)", false, F, 9, 1, U, SuffixArmored},
    {"Life Support", false, F, 10, 1, U, 0},
    {"Sensors", false, F, 12, 1, U, 0},
    {"Cockpit", false, F, 11, 1, U, 0},
    {"Shoulder", false, F, 0, 1, U, 0},
    {"Upper Arm Actuator", false, F, 1, 1, U, 0},
    {"Lower Arm Actuator", false, F, 2, 1, U, 0},
    {"Hand Actuator", false, F, 3, 1, U, 0},
    {"Hip", false, F, 4, 1, U, 0},
    {"Hip (armored)", false, F, 4, 1, U, SuffixArmored},
    {"Upper Leg Actuator", false, F, 5, 1, U, 0},
    {"Lower Leg Actuator", false, F, 6, 1, U, 0},
    {"Foot Actuator", false, F, 7, 1, U, 0},
    {"Hatchet", false, F, 13, 1, U, 0},
    // Structure and armour filler slots, in every spelling.
    {"Endo Steel", false, N, 2, 1, U, 0},
    {"IS Endo Steel", false, N, 2, 1, IS, 0},
    {"Clan Endo Steel", true, N, 2, 1, CL, 0},
    {"Endo-Steel", false, N, 2, 1, U, 0},
    {"IS Endo-Steel", false, N, 2, 1, IS, 0},
    {"Clan Endo-Steel", true, N, 2, 1, CL, 0},
    {"Ferro-Fibrous", false, N, 1, 1, U, 0},
    {"IS Ferro-Fibrous", false, N, 1, 1, IS, 0},
    {"Clan Ferro-Fibrous", true, N, 1, 1, CL, 0},
    {"TSM", false, N, 3, 1, U, 0},
    {"Triple Strength Myomer", false, N, 3, 1, U, 0},
    // Heat sinks and jump jets: a double heat sink is three lines, two for a Clan one.
    {"Heat Sink", false, G, 0, 1, U, 0},
    {"ISDoubleHeatSink", false, G, 0, 3, IS, 0},
    {"ISDouble Heat Sink", false, G, 0, 3, IS, 0},
    {"ISDoubleHeatSink (omnipod)", false, G, 0, 3, IS, SuffixOmnipod},
    {"CLDoubleHeatSink", true, G, 0, 2, CL, 0},
    {"CLDoubleHeatSink (OMNIPOD)", true, G, 0, 2, CL, SuffixOmnipod},
    {"CLDouble Heat Sink", true, G, 0, 2, CL, 0},
    {"Jump Jet", false, G, 1, 1, U, 0},
    {"Jump Jet (omnipod)", false, G, 1, 1, U, SuffixOmnipod},
    {"ISCASE", false, G, 2, 1, IS, 0},
    {"ISArtemisIV", false, G, 3, 1, IS, 0},
    {"CLArtemisIV", true, G, 3, 1, CL, 0},
    // Weapons by display name and by internal name; a Clan build has its own size.
    {"Medium Laser", false, W, 2, 1, U, 0},
    {"Medium Laser (R)", false, W, 2, 1, U, SuffixRear},
    {"ISMediumLaser", false, W, 2, 1, IS, 0},
    {"ISMediumLaser (R)", false, W, 2, 1, IS, SuffixRear},
    {"Small Laser", false, W, 3, 1, U, 0},
    {"Large Laser", false, W, 1, 2, U, 0},
    {"ISLargeLaser", false, W, 1, 2, IS, 0},
    {"PPC", false, W, 4, 3, U, 0},
    {"ISPPC", false, W, 4, 3, IS, 0},
    {"Flamer", false, W, 0, 1, U, 0},
    {"CLFlamer", true, W, 0, 1, CL, 0},
    {"Autocannon/5", false, W, 6, 4, U, 0},
    {"Autocannon/10", false, W, 7, 7, U, 0},
    {"Autocannon/20", false, W, 8, 10, U, 0},
    {"Machine Gun", false, W, 9, 1, U, 0},
    {"ISMachine Gun", false, W, 9, 1, IS, 0},
    {"CLMG", true, W, 9, 1, CL, 0},
    {"LRM 5", false, W, 10, 1, U, 0},
    {"LRM 10", false, W, 11, 2, U, 0},
    {"LRM 10 (OMNIPOD)", false, W, 11, 2, U, SuffixOmnipod},
    {"LRM 15", false, W, 12, 3, U, 0},
    {"LRM 20", false, W, 13, 5, U, 0},
    {"ISLRM5", false, W, 10, 1, IS, 0},
    {"CLLRM10", true, W, 11, 1, CL, 0},
    {"CLLRM15", true, W, 12, 2, CL, 0},
    {"CLLRM20", true, W, 13, 4, CL, 0},
    {"SRM 4", false, W, 15, 1, U, 0},
    {"SRM 6", false, W, 16, 2, U, 0},
    {"CLSRM4 (T)", true, W, 15, 1, CL, SuffixTurret},
    {"CLSRM6", true, W, 16, 1, CL, 0},
    {"ISERLargeLaser", false, W, 17, 2, IS, 0},
    {"CLERLargeLaser", true, W, 17, 1, CL, 0},
    {"ISERMediumLaser", false, W, 18, 1, IS, 0},
    {"ISERMediumLaser (R)", false, W, 18, 1, IS, SuffixRear},
    {"CLERMediumLaser", true, W, 18, 1, CL, 0},
    {"ISERSmallLaser", false, W, 19, 1, IS, 0},
    {"CLERSmallLaser", true, W, 19, 1, CL, 0},
    {"ISERPPC", false, W, 20, 3, IS, 0},
    {"ISERPPC (armored)", false, W, 20, 3, IS, SuffixArmored},
    {"CLERPPC", true, W, 20, 2, CL, 0},
    {"ISLargePulseLaser", false, W, 21, 2, IS, 0},
    {"CLLargePulseLaser", true, W, 21, 2, CL, 0},
    {"ISMediumPulseLaser", false, W, 22, 1, IS, 0},
    {"CLMediumPulseLaser", true, W, 22, 1, CL, 0},
    {"ISSmallPulseLaser", false, W, 23, 1, IS, 0},
    {"ISAntiMissileSystem", false, W, 24, 1, IS, 0},
    {"ISHeavyGaussRifle", false, W, 26, 11, IS, 0},
    {"ISGaussRifle", false, W, 27, 7, IS, 0},
    {"CLGaussRifle", true, W, 27, 6, CL, 0},
    {"ISLBXAC2", false, W, 29, 4, IS, 0},
    {"CLLBXAC2", true, W, 29, 3, CL, 0},
    {"CLLBXAC5", true, W, 30, 4, CL, 0},
    {"ISLBXAC10", false, W, 31, 6, IS, 0},
    {"ISLBXAC20", false, W, 32, 11, IS, 0},
    {"CLLBXAC20", true, W, 32, 9, CL, 0},
    {"ISRotaryAC2", false, W, 33, 3, IS, 0},
    {"ISRotaryAC5", false, W, 34, 6, IS, 0},
    {"ISUltraAC5", false, W, 38, 5, IS, 0},
    {"CLUltraAC5", true, W, 38, 3, CL, 0},
    {"ISUltraAC10", false, W, 39, 7, IS, 0},
    {"CLUltraAC10", true, W, 39, 4, CL, 0},
    {"CLUltraAC20", true, W, 40, 8, CL, 0},
    {"ISMRM20", false, W, 42, 3, IS, 0},
    {"MRM 10", false, W, 41, 2, U, 0},
    {"CLStreakSRM2", true, W, 48, 1, CL, 0},
    {"CLStreakSRM4", true, W, 49, 1, CL, 0},
    {"ISStreakSRM6", false, W, 50, 2, IS, 0},
    // A Clan unit's name without a prefix takes the Clan build.
    {"LRM 15", true, W, 12, 2, U, 0},
    {"Gauss Rifle", true, W, 27, 6, U, 0},
    // Ammunition in its patterns.
    {"IS Ammo AC/20", false, A, 8, 1, IS, 0},
    {"IS Ammo AC/10", false, A, 7, 1, IS, 0},
    {"IS Ammo AC/5", false, A, 6, 1, IS, 0},
    {"IS Ammo MG - Full", false, A, 9, 1, IS, 0},
    {"CLMG Ammo (200)", true, A, 9, 1, CL, 0},
    {"IS Ammo LRM-10", false, A, 11, 1, IS, 0},
    {"IS Ammo LRM-15", false, A, 12, 1, IS, 0},
    {"IS Ammo LRM-10 Artemis-capable", false, A, 11, 1, IS, 0},
    {"IS Ammo LRM-20 Artemis-capable", false, A, 13, 1, IS, 0},
    {"Clan Ammo LRM-15", true, A, 12, 1, CL, 0},
    {"Clan Ammo LRM-10 (omnipod)", true, A, 11, 1, CL, SuffixOmnipod},
    {"Clan Ammo LRM-20 (Clan) Artemis-capable", true, A, 13, 1, CL, 0},
    {"IS Ammo SRM-6", false, A, 16, 1, IS, 0},
    {"IS Ammo SRM-4", false, A, 15, 1, IS, 0},
    {"Clan Ammo SRM-4", true, A, 15, 1, CL, 0},
    {"Clan Ammo SRM-6", true, A, 16, 1, CL, 0},
    {"IS Gauss Ammo", false, A, 27, 1, IS, 0},
    {"Clan Gauss Ammo", true, A, 27, 1, CL, 0},
    {"ISHeavyGauss Ammo", false, A, 26, 1, IS, 0},
    {"IS Ultra AC/10 Ammo", false, A, 39, 1, IS, 0},
    {"Clan Ultra AC/10 Ammo", true, A, 39, 1, CL, 0},
    {"ISRotaryAC5 Ammo", false, A, 34, 1, IS, 0},
    {"ISRotaryAC2 Ammo", false, A, 33, 1, IS, 0},
    {"IS LB 10-X AC Ammo", false, A, 31, 1, IS, 0},
    {"ISLBXAC10 Ammo", false, A, 31, 1, IS, 0},
    {"IS LB 20-X AC Ammo", false, A, 32, 1, IS, 0},
    {"Clan LB 20-X AC Ammo", true, A, 32, 1, CL, 0},
    {"ISAMS Ammo", false, A, 24, 1, IS, 0},
    {"IS Streak SRM 6 Ammo", false, A, 50, 1, IS, 0},
    {"ISStreakSRM4 Ammo", false, A, 49, 1, IS, 0},
    {"ISMRM20 Ammo", false, A, 42, 1, IS, 0},
    {"IS MRM 10 Ammo", false, A, 41, 1, IS, 0},
    // The rounds the game does not tell apart: LB-X cluster rounds and
    // Artemis-capable missiles are the rows' own.
    {"Clan LB 20-X Cluster Ammo", true, A, 32, 1, CL, 0},
    {"Clan LB 2-X Cluster Ammo", true, A, 29, 1, CL, 0},
    {"IS LB 20-X Cluster Ammo", false, A, 32, 1, IS, 0},
    {"IS LB 10-X Cluster Ammo", false, A, 31, 1, IS, 0},
    {"ISLBXAC10 CL Ammo", false, A, 31, 1, IS, 0},
    {"Clan Ammo LRM-15 (Clan) Artemis V-capable", true, A, 12, 1, CL, 0},
    {"IS Ammo SRM-4 Artemis-capable (omnipod)", false, A, 15, 1, IS, SuffixOmnipod},
    // Trailing blanks and two suffixes.
    {"ISMediumLaser (R)   ", false, W, 2, 1, IS, SuffixRear},
    {"ISERMediumLaser (R) (omnipod)", false, W, 18, 1, IS, SuffixRear | SuffixOmnipod},
    {"Dumper (Rear)", false, None, -1, 1, U, SuffixRear},
    // What the catalogue does not hold: the game knows no such item, or only
    // a different one (half a ton, MML munitions, Clan-only builds, improved,
    // heavy and light forms).
    {"Clan Improved Jump Jet", true, None, -1, 1, CL, 0},
    {"ImprovedJump Jet", false, None, -1, 1, U, 0},
    {"CLHeavyMediumLaser", true, None, -1, 1, CL, 0},
    {"CLHeavyLargeLaser", true, None, -1, 1, CL, 0},
    {"IS Stealth", false, None, -1, 1, IS, 0},
    {"Stealth", false, None, -1, 1, U, 0},
    {"ISImprovedHeavyGaussRifle", false, None, -1, 1, IS, 0},
    {"ISImprovedHeavyGauss Ammo", false, None, -1, 1, IS, 0},
    {"Heavy Ferro-Fibrous", false, None, -1, 1, U, 0},
    {"IS Heavy Ferro-Fibrous", false, None, -1, 1, IS, 0},
    {"Light Ferro-Fibrous", false, None, -1, 1, U, 0},
    {"Clan Ferro-Lamellor", true, None, -1, 1, CL, 0},
    {"Clan Reflective", true, None, -1, 1, CL, 0},
    {"IS Impact-Resistant", false, None, -1, 1, IS, 0},
    {"IS Endo-Composite", false, None, -1, 1, IS, 0},
    {"ISMML5", false, None, -1, 1, IS, 0},
    {"ISMML7", false, None, -1, 1, IS, 0},
    {"ISMML9", false, None, -1, 1, IS, 0},
    {"IS Ammo MML-5 LRM", false, None, -1, 1, IS, 0},
    {"IS Ammo MML-7 LRM", false, None, -1, 1, IS, 0},
    {"ISGuardianECMSuite", false, None, -1, 1, IS, 0},
    {"ISGuardianECM", false, None, -1, 1, IS, 0},
    {"CLECMSuite", true, None, -1, 1, CL, 0},
    {"CLATM9", true, None, -1, 1, CL, 0},
    {"Environmental Sealing", false, None, -1, 1, U, 0},
    {"CLTargeting Computer", true, None, -1, 1, CL, 0},
    {"ISTargeting Computer", false, None, -1, 1, IS, 0},
    {"ISThumper", false, None, -1, 1, IS, 0},
    {"Light PPC", false, None, -1, 1, U, 0},
    {"ISLightPPC", false, None, -1, 1, IS, 0},
    {"Heavy PPC", false, None, -1, 1, U, 0},
    {"ISSNPPC", false, None, -1, 1, IS, 0},
    {"Primitive Prototype PPC", false, None, -1, 1, U, 0},
    {"ISMASC", false, None, -1, 1, IS, 0},
    {"CLMASC", true, None, -1, 1, CL, 0},
    {"Sword", false, None, -1, 1, U, 0},
    {"Mace", false, None, -1, 1, U, 0},
    {"Retractable Blade", false, None, -1, 1, U, 0},
    {"Spikes", false, None, -1, 1, U, 0},
    {"Chainsaw", false, None, -1, 1, U, 0},
    {"Rock Cutter", false, None, -1, 1, U, 0},
    {"IS Wrecking Ball", false, None, -1, 1, IS, 0},
    {"Lift Hoist", false, None, -1, 1, U, 0},
    {"CLPartialWing", true, None, -1, 1, CL, 0},
    {"Hyper Velocity Auto Cannon/10", false, None, -1, 1, U, 0},
    {"IS Ammo HVAC/10", false, None, -1, 1, IS, 0},
    {"CLHAG20", true, None, -1, 1, CL, 0},
    {"CLHAG30", true, None, -1, 1, CL, 0},
    {"CLHAG40", true, None, -1, 1, CL, 0},
    {"HAG/30 Ammo", false, None, -1, 1, U, 0},
    {"HAG/40 Ammo", false, None, -1, 1, U, 0},
    {"Cargo (1 ton)", false, None, -1, 1, U, 0},
    {"Cargo:size:1.0", false, None, -1, 1, U, 0},
    {"ISCASEII", false, None, -1, 1, IS, 0},
    {"ISSBGR", false, None, -1, 1, IS, 0},
    {"Mek Null Signature System", false, None, -1, 1, U, 0},
    {"BeagleActiveProbe", false, None, -1, 1, U, 0},
    {"HarJel Repair Systems (HarJel III)", false, None, -1, 1, U, 0},
    {"ISBPod", false, None, -1, 1, IS, 0},
    {"ISMediumXPulseLaser", false, None, -1, 1, IS, 0},
    {"ISRISCHyperLaser", false, None, -1, 1, IS, 0},
    {"ISSmallShield", false, None, -1, 1, IS, 0},
    {"ISMediumShield", false, None, -1, 1, IS, 0},
    {"Light Machine Gun", false, None, -1, 1, U, 0},
    {"CLLightMG", true, None, -1, 1, CL, 0},
    {"UMU", false, None, -1, 1, U, 0},
    {"ISUMU", false, None, -1, 1, IS, 0},
    {"CLStreakLRM20", true, None, -1, 1, CL, 0},
    {"CLAPGaussRifle", true, None, -1, 1, CL, 0},
    {"CLArtemisV", true, None, -1, 1, CL, 0},
    {"ISC3iUnit", false, None, -1, 1, IS, 0},
    {"ISPlasmaRifle", false, None, -1, 1, IS, 0},
    {"ISPlasmaRifleAmmo", false, None, -1, 1, IS, 0},
    {"Radical Heat Sink System", false, None, -1, 1, U, 0},
    {"Rifle (Cannon, Heavy)", false, None, -1, 1, U, 0},
    {"IS Machine Gun Ammo - Half", false, None, -1, 1, IS, 0},
    {"Clan Machine Gun Ammo - Half", true, None, -1, 1, CL, 0},
    {"ISMG Ammo (100)", false, None, -1, 1, IS, 0},
    {"IS Ammo MML-9 LRM Artemis-capable", false, None, -1, 1, IS, 0},
    // A Clan prefix on an item that has no Clan build is another item.
    {"CLLargeLaser", true, None, -1, 1, CL, 0},
    {"CLAC10", true, None, -1, 1, CL, 0},
    // Not names at all.
    {"", false, None, -1, 1, U, 0},
    {"   ", false, None, -1, 1, U, 0},
    {"(R)", false, None, -1, 1, U, 0},
};

// Looks up each row by itself and compares the whole answer. The trace puts the name in quotes, so
// that the rows made of blanks or of nothing can be told apart when one fails.
TEST(MtfNames, SurveyedSpellings) {
    for (const NameCase &c : NameCases) {
        SCOPED_TRACE(std::string("'") + c.name + "'" + (c.clanUnit ? " on a Clan unit" : ""));
        MtfName m = lookUpMtfName(c.name, strlen(c.name), c.clanUnit);
        if (c.kind == ItemKind::None) {
            // For a name that must not be found, the failure text gives the item it was taken for,
            // which shows at once which spelling was matched too freely.
            EXPECT_EQ(m.item, nullptr) << (m.item != nullptr ? m.item->canonical : "");
        } else {
            // An ASSERT, because the next lines read through the pointer. It ends the test at the
            // first name not found, so the rows after that one are not tried in the same run.
            ASSERT_NE(m.item, nullptr);
            EXPECT_EQ(m.item->kind, c.kind);
            EXPECT_EQ(m.item->row, c.row);
            EXPECT_EQ(m.slots, c.slots);
        }
        // Checked for unknown names too: the prefix and the suffixes are read even when the rest
        // is no item. "Dumper (Rear)" has no item but still gives SuffixRear, while a bare "(R)"
        // has nothing in front of it and gives 0.
        EXPECT_EQ(m.tech, c.tech);
        EXPECT_EQ(m.suffixes, c.suffixes);
    }
}

// Names near the limits of a key: blanks count towards a name's 126
// characters, the tech markers inside it do not, short or long.
TEST(MtfNames, NamesAroundTheLimits) {
    auto spaced = [](size_t len) { return "Medium" + std::string(len - 11, ' ') + "Laser"; };
    auto marked = [](int markers) {
        std::string name = "Medium Laser ";
        for (int i = 0; i < markers; ++i) name += i % 2 ? "(Clan)" : "(IS)";
        return name + " x";
    };
    const struct {
        std::string name;
        bool held;  // read as the medium laser
    } cases[] = {
        {spaced(63), true}, {spaced(64), true}, {spaced(65), true}, {spaced(126), true}, {spaced(127), false},
        {spaced(200), false}, {marked(2), false}, {marked(40), false}, {"Medium" + std::string(60, 'x') + "Laser", false},
        {"Medium Laser(IS)", true}, {"Medium (Clan)Laser", true}, {"Medium Laser (IS)(Clan)(IS)", true},
        {"Medium " + std::string(10, '(') + "IS)Laser", true}, {"Medium Laser (I S)", false}, {"Medium Laser (IS", false},
        {"Medium Laser" + std::string(20, ' ') + "(IS)(Clan)(IS)(Clan)(IS)(Clan)(IS)(Clan)(IS)", true},
        {"Medium" + std::string(60, ' ') + "(Clan)(Clan)(Clan)(Clan)(Clan)(Clan)(Clan)(Clan)(Clan)(Clan)" + std::string(55, ' ') + "Laser", true},
        {"Medium" + std::string(60, ' ') + "(Clan)" + std::string(61, ' ') + "Laser", false},
        // A marker cut by the name's end, long and short names alike.
        {"Medium Laser" + std::string(60, ' ') + "(Cla", false}, {"Medium Laser" + std::string(60, ' ') + "(I", false},
        {"Medium Laser" + std::string(60, ' ') + "(", true}, {"Medium Laser (Cla", false}, {"Medium Laser (", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.name.size()) + " bytes: '" + c.name + "'");
        // The name as a file's bytes hold it: nothing follows its last byte,
        // so a look past it is a fault the sanitizer build shows.
        std::unique_ptr<char[]> bytes(new char[c.name.size()]);
        memcpy(bytes.get(), c.name.data(), c.name.size());
        MtfName m = lookUpMtfName(bytes.get(), c.name.size(), false);
        if (c.held) {
            ASSERT_NE(m.item, nullptr);
            EXPECT_EQ(m.item->kind, ItemKind::Weapon);
            EXPECT_EQ(m.item->row, 2);
        } else {
            EXPECT_TRUE(m.item == nullptr || m.item->kind != ItemKind::Weapon || m.item->row != 2);
        }
    }
}

// The name written for each item is read back as that item, with the Inner
// Sphere size, and every spelling of an item is that item's alone.
TEST(MtfNames, CanonicalAndEverySpellingComeBack) {
    // Goes over the table of items itself, so an item added to it is tested without a new case
    // here. Each lookup is made for a unit that is not Clan, which is what makes the Inner Sphere
    // size the one to expect.
    for (const MtfItem &item : MtfItems) {
        SCOPED_TRACE(item.canonical);
        MtfName m = lookUpMtfName(item.canonical, strlen(item.canonical), false);
        ASSERT_NE(m.item, nullptr);
        EXPECT_EQ(m.item->kind, item.kind);
        // Every engine slot is "Fusion Engine": where it stands tells the XL Engine.
        EXPECT_EQ(m.item->row, item.kind == ItemKind::Fixed && item.row == ActXLEngine ? 8 : item.row);
        // The size found by name must be the one the table states, or a unit's run of equal slot
        // lines would be split into the wrong number of items.
        EXPECT_EQ(m.slots, item.isSlots);
        // The way back, from kind and row to the name. The single and the double heat sink share
        // one row, so the third argument has to tell them apart; it is true just for gear of 3
        // slots. The texts are compared as strings, not as addresses.
        EXPECT_EQ(mtfItemOf(item.kind, item.row, item.isSlots == 3 && item.kind == ItemKind::Gear)->canonical,
                  std::string(item.canonical));
        // The spellings stand in one string with '|' between them. For "A|B" the first round takes
        // "A" and sets at to 2, the second finds no bar, takes "B" and sets at to 4, past the end.
        // An empty string gives no round.
        std::string all = item.spellings;
        for (size_t at = 0; at < all.size();) {
            size_t end = all.find('|', at);
            if (end == std::string::npos) end = all.size();
            std::string spelling = all.substr(at, end - at);
            at = end + 1;
            SCOPED_TRACE(spelling);
            MtfName s = lookUpMtfName(spelling.c_str(), spelling.size(), false);
            // Compares addresses, not kind and row: a spelling listed under two items would find
            // one of them and fail for the other. This is what proves that spellings are not
            // shared.
            EXPECT_EQ(s.item, &item);
        }
    }
}

// Every row of the catalogue that a unit can carry has a name: each weapon,
// each ammunition that feeds one, each equipment, actuator and null row.
TEST(MtfNames, EveryCatalogueRowHasAName) {
    // Walks the catalogue's own row counts rather than the name table, so a row added to the
    // catalogue without a name fails here. The test above cannot see such a gap, since it starts
    // from the names.
    for (int row = 0; row < Weaps; ++row) {
        EXPECT_NE(mtfItemOf(ItemKind::Weapon, row, false), nullptr) << row;
        // A state of 0 or more marks a weapon that is fed by ammunition. Rows below 0 must have no
        // ammunition name at all, so that no unit can be written with ammunition for a weapon that
        // takes none.
        if (ammoState(row) >= 0) {
            EXPECT_NE(mtfItemOf(ItemKind::Ammunition, row, false), nullptr) << row;
        } else {
            EXPECT_EQ(mtfItemOf(ItemKind::Ammunition, row, false), nullptr) << row;
        }
    }
    for (int row = 0; row < Equips; ++row) EXPECT_NE(mtfItemOf(ItemKind::Gear, row, false), nullptr) << row;
    for (int row = 0; row < Acts; ++row) EXPECT_NE(mtfItemOf(ItemKind::Fixed, row, false), nullptr) << row;
    for (int row = 0; row < Nulls; ++row) EXPECT_NE(mtfItemOf(ItemKind::NullSlot, row, false), nullptr) << row;
    // A continuation is a further slot of an item above it and no item itself, so it has no name
    // even with a row number that is in range for other kinds.
    EXPECT_EQ(mtfItemOf(ItemKind::Continuation, 8, false), nullptr);
    // Both names belong to the same row, and the flag alone chooses between them. Without it a
    // mech with double heat sinks would be written with single ones.
    EXPECT_EQ(std::string(mtfItemOf(ItemKind::Gear, EquipHeatSink, true)->canonical), "ISDoubleHeatSink");
    EXPECT_EQ(std::string(mtfItemOf(ItemKind::Gear, EquipHeatSink, false)->canonical), "Heat Sink");
}

// The text the sheet gets for each row is one the converter reads as that
// row, forward and rear-mounted.
TEST(MtfSheet, ItemTextsReadBackAsTheirRows) {
    const ConsoleMode mode = consoleMode();
    consoleOpen(ConsoleMode::Silent);
    for (const MtfItem &item : MtfItems) {
        for (bool rear : {false, true}) {
            if (rear && item.kind != ItemKind::Weapon) continue;
            int row = item.kind == ItemKind::Fixed && item.row == 8 ? 8 : item.row;
            char line[64];
            snprintf(line, sizeof line, " 1 HD  %s", sheetItemText(item.kind, row, rear));
            SCOPED_TRACE(line);
            ItemRegistry registry{};
            Classified c{};
            readCrit(&registry, line, &c);
            EXPECT_EQ(c.kind, item.kind);
            EXPECT_EQ(c.row, row);
            EXPECT_EQ(c.rear, rear);
            EXPECT_LE(strlen(line), static_cast<size_t>(CritTextRoom));
            // An item's further slots register nothing.
            if (kindRow(item.kind)->continued) {
                snprintf(line, sizeof line, "   HD  %s", sheetItemText(item.kind, row, rear));
                registry = ItemRegistry{};
                readCrit(&registry, line, &c);
                EXPECT_EQ(c.kind, ItemKind::None);
            }
        }
    }
    consoleOpen(mode);
}

// Names as unit files write them (UTF-8) and as the sheet holds them (code
// page 437): what the code page lacks, and malformed UTF-8, become '?'.
TEST(MtfText, Utf8ToCodePage437) {
    // Some literals are cut in two, as in "Stra\xC3\x9F" "e", because a hex escape takes in every
    // hex digit that follows: joined, the 'e' would become part of the escape. Keep the cuts when
    // adding cases with a letter from a to f or a digit after an escape.
    const struct {
        const char *utf8;
        const char *dos;
        // How many characters became '?'. A sound character counts once however many bytes it has,
        // as the four-byte one shows, while the two bytes of the overlong form count as 2.
        size_t unheld;
    } cases[] = {
        {"Atlas", "Atlas", 0},
        {"G\xC3\xB6tterd\xC3\xA4mmerung", "G\x94tterd\x84mmerung", 0},
        {"Stra\xC3\x9F" "e \xC3\xA9t\xC3\xA9", "Stra\xE1" "e \x82t\x82", 0},
        {"\xE2\x96\x91", "\xB0", 0},                  // a three-byte character the code page holds
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "?\xA2" "d?", 2},  // two it lacks
        {"\xF0\x9F\x98\x80!", "?!", 1},                // beyond the 16-bit plane
        {"a\xC3", "a?", 1},                            // cut short
        {"\x80x", "?x", 1},                            // a lone continuation byte
        {"\xC0\xAF", "??", 2},                         // an overlong form
        {"\xED\xA0\x80", "?", 1},                      // a surrogate
    };
    for (const auto &c : cases) {
        // A start value no case expects, so that a function that left the count unset would fail,
        // also where 0 is expected.
        size_t unheld = 99;
        std::string dos = dosFromUtf8(c.utf8, strlen(c.utf8), &unheld);
        EXPECT_EQ(dos, c.dos) << c.utf8;
        EXPECT_EQ(unheld, c.unheld) << c.utf8;
    }
}

// A unit of the keyed layout with `weapons` as its weapons block and the
// sections of an empty biped, twelve free lines each.
std::string unitWith(const std::string &weapons, const std::string &extra = "") {
    std::string u = "chassis:Test Unit\nmodel:TU-1\nConfig:Biped\nTechBase:Inner Sphere\nEra:3025\nMass:50\n"
                    "Engine:200 Fusion Engine\nStructure:IS Standard\nHeat Sinks:10 Single\nWalk MP:4\nJump MP:0\n"
                    "Armor:Standard(Inner Sphere)\n";
    for (const char *k : {"LA", "RA", "LT", "RT", "CT", "HD", "LL", "RL", "RTL", "RTR", "RTC"})
        u += std::string(k) + " Armor:5\n";
    u += weapons + "\n";
    for (const char *section : {"Left Arm", "Right Arm", "Left Torso", "Right Torso", "Center Torso", "Head",
                                "Left Leg", "Right Leg"}) {
        u += std::string("\n") + section + ":\n";
        for (int i = 0; i < 12; ++i) u += "-Empty-\n";
    }
    return u + extra;
}

// Puts one line at a time in the weapons block of a sound unit and looks at the parts it was split
// into. What stands after the section, such as "Ammo:16", is accepted and does not end up in the
// name.
TEST(MtfReader, WeaponLines) {
    const struct {
        const char *line;
        // A leading number is the count, and without one the count is 1. In "10 LRM 10" just the
        // first 10 is taken; the second belongs to the name.
        int count;
        // The name may hold a comma itself, as "Rifle (Cannon, Heavy)" does, so the line cannot
        // simply be cut at its first comma. A "(R)" written after the name stays in it; one
        // written after the section does not.
        const char *name;
        // -1 stands for the word None, an item with no place. A quad's "Front Left Leg" gives LA,
        // as its front legs use the places of the arms, and the case of the letters does not
        // matter.
        int section;
        // True for an "(R)" in either position, after the name or after the section.
        bool rear;
    } cases[] = {
        {"1 ISGaussRifle, Right Torso, Ammo:16", 1, "ISGaussRifle", RT, false},
        {"ER Medium Laser, Left Arm", 1, "ER Medium Laser", LA, false},
        {"1 ISMediumLaser, Left Torso (R)", 1, "ISMediumLaser", LT, true},
        {"ISMediumLaser (R), Center Torso", 1, "ISMediumLaser (R)", CT, true},
        {"2 Medium Laser, right arm", 2, "Medium Laser", RA, false},
        {"Rifle (Cannon, Heavy), Left Torso", 1, "Rifle (Cannon, Heavy)", LT, false},
        {"Rifle (Cannon, Heavy), Left Torso (R), Ammo:6", 1, "Rifle (Cannon, Heavy)", LT, true},
        {"ISGuardianECMSuite, None", 1, "ISGuardianECMSuite", -1, false},
        {"SRM 4, Front Left Leg", 1, "SRM 4", LA, false},
        {"Medium Laser, Center Leg", 1, "Medium Laser", CentreLeg, false},
        {"  10 LRM 10 ,  Head  ", 10, "LRM 10", HD, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        std::string file = unitWith(std::string("Weapons:1\n") + c.line);
        MtfUnit unit;
        MtfError error;
        // The unit is filled only by a reading that succeeds, so a failure stops here and shows
        // the reader's own line and reason instead of a row of wrong fields.
        ASSERT_EQ(readMtfUnit(file.data(), file.size(), &unit, &error), 0) << error.line << ": " << error.why;
        // Must hold before the first entry is taken below: an empty vector has no element 0.
        ASSERT_EQ(unit.weaponLines.size(), 1u);
        const MtfWeaponLine &w = unit.weaponLines[0];
        EXPECT_EQ(w.count, c.count);
        EXPECT_EQ(w.name, c.name);
        EXPECT_EQ(w.section, c.section);
        EXPECT_EQ(w.rear, c.rear);
    }
}

// Files that are no MTF unit, each refused with the line where it breaks.
TEST(MtfReader, RefusedWithTheirLine) {
    const std::string whole = unitWith("Weapons:0");
    auto without = [&whole](const char *line) {
        std::string u = whole;
        return u.replace(u.find(line), strlen(line), "");
    };
    auto before = [&whole](const char *line, const char *added) {
        std::string u = whole;
        return u.replace(u.find(line), 0, added);
    };
    // Lines: 1-12 the header values, 13-23 the armour, 24 the weapons
    // block, then each section a blank line, its header and 12 slot lines:
    // Right Leg's header is line 124, its slot lines 125-136.
    const struct {
        std::string file;
        long line;
        const char *why;
    } cases[] = {
        {"", 1, "the file holds no line"},
        {"\n\n  \n", 1, "the file holds no line"},
        {std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10) + "\n\x01\x02", 1, "expected 'chassis:' or 'Version:'"},
        {"model:X\nchassis:Y\n", 1, "expected 'chassis:' or 'Version:'"},  // a value the sheet reads
        {"generator:a tool\nSome text\nchassis:Y\n", 2, "expected 'chassis:' or 'Version:'"},
        {"Version:1.0\n", 1, "the file ends after 'Version:'"},
        {"Version:1.0\nChassis\n", 2, "the file ends after 'Version:'"},
        {unitWith("Weapons:1\nISGaussRifle Right Torso"), 25, "expected a weapon line"},
        {unitWith("Weapons:0", "Head:\n"), 137, "a second 'Head:' section"},
        {whole, 0, ""},  // the same unit, whole
        {unitWith("Weapons:0", "\nLeft Arm junk line\n"), 138, "expected 'KEY:VALUE'"},
        {without("Mass:50\n"), 135, "the file ends without a 'Mass:' line"},
        {whole.substr(0, whole.find("\nRight Leg:")), 122, "the file ends without the section 'Right Leg:'"},
        // A second value of a key the sheet reads, with both lines.
        {before("Mass:50\n", "mass:55\n"), 7, "a second 'mass:' line (the first is on line 6)"},
        {before("Weapons:0", "LA armor:7\n"), 24, "a second 'LA armor:' line (the first is on line 13)"},
        {before("Weapons:0", "Weapons:0\n"), 25, "a second 'Weapons:' line (the first is on line 24)"},
        {before("Config:", "Cockpit:Small Cockpit\ncockpit:Standard Cockpit\n"), 4, "a second 'cockpit:' line"},
        // Cut inside the last section, or right after its header: a cut
        // download, never a unit.
        {whole.substr(0, whole.find("Right Leg:") + 11), 124,
         "the file ends after 0 of the slot lines of 'Right Leg:' (a section holds 12, a head or leg 6 or 12): it is "
         "cut short"},
        {whole.substr(0, whole.size() - 8 * 5), 131, "the file ends after 7 of the slot lines of 'Right Leg:'"},
        {whole.substr(0, whole.size() - 8 * 5) + "\n\n", 131, "the file ends after 7 of the slot lines"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.substr(0, 40) + " ... " + c.why);
        MtfUnit unit;
        MtfError error;
        int status = readMtfUnit(c.file.data(), c.file.size(), &unit, &error);
        if (c.line == 0) {
            EXPECT_EQ(status, 0);
            continue;
        }
        EXPECT_EQ(status, 1);
        EXPECT_EQ(error.line, c.line);
        EXPECT_NE(strstr(error.why.c_str(), c.why), nullptr) << error.why;
    }
    // A 13th slot line in a section.
    std::string full = unitWith("Weapons:0");
    size_t head = full.find("Head:\n") + 6;
    std::string thirteen;
    for (int i = 0; i < 13; ++i) thirteen += "Heat Sink\n";
    full.replace(head, 8, thirteen);
    MtfUnit unit;
    MtfError error;
    EXPECT_EQ(readMtfUnit(full.data(), full.size(), &unit, &error), 1);
    EXPECT_NE(strstr(error.why.c_str(), "a 13th slot line in 'Head:' (a section holds 12)"), nullptr) << error.why;
}

// The paths come from the build, so that the tests run the programs just built and not ones found
// on the search path.
const std::string Mep2mec = MEP2MEC_BINARY, Mecdump = MECDUMP_BINARY, Mtf2mep = MTF2MEP_BINARY,
                  Mec2mtf = MEC2MTF_BINARY;
const std::string Examples = EXAMPLES_DIR, MtfFixtures = std::string(FIXTURES_DIR) + "/mtf";

std::string replaceAll(std::string s, const std::string &from, const std::string &to);

// Files as current tools and older ones save them: each gives the bundled
// unit's very sheet, with nothing reported.
TEST(MtfReader, FilesAsToolsSaveThem) {
    const std::string kestrel = readFile(Examples + "/kestrel.mtf");
    std::string sheet;
    std::vector<std::string> reports;
    MtfError error{};
    ASSERT_EQ(mtfSheet(kestrel.data(), kestrel.size(), &sheet, &reports, &error), 0) << error.why;
    ASSERT_TRUE(reports.empty());
    const std::string body = kestrel.substr(kestrel.find("\nConfig:"));
    std::string sixLineLeg = kestrel;
    {
        size_t at = kestrel.find("Right Leg:");
        for (int line = 0; line < 7; ++line) at = kestrel.find('\n', at) + 1;
        sixLineLeg.resize(at);
    }
    const struct {
        const char *what;
        std::string file;
    } cases[] = {
        {"a tool's lines first", "generator:UnitTool 0.50.07 on 2026-11-02\nmul id:1234\n" + kestrel},
        {"a byte order mark and a tool's line", "\xEF\xBB\xBFgenerator:UnitTool 0.50\n\n" + kestrel},
        {"the older layout after a tool's line", "generator:UnitTool 0.49\nVersion:1.1\nKestrel Striker\nKTR-5S" + body},
        {"CR line ends", replaceAll(kestrel, "\n", "\r")},
        {"CR LF line ends", replaceAll(kestrel, "\n", "\r\n")},
        {"CR CR LF line ends", replaceAll(kestrel, "\n", "\r\r\n")},
        {"no final line end", kestrel.substr(0, kestrel.size() - 1)},
        {"keys that repeat by design and keys of no use",
         replaceAll(kestrel, "Mass:55\n", "quirk:battle_fists_la\nquirk:battle_fists_ra\nweaponquirk:a:b:c\n"
                                           "nocrit:Sensors\nSomeNewKey:value\nMass:55\n")},
        {"a value run on to a line without a key", kestrel + "history:First line\nand its run-on line\n"},
        {"a last section of six lines, for a leg written short", sixLineLeg},
        {"a gyro and a cockpit of the standard kind", replaceAll(kestrel, "Myomer:Standard\n",
                                                                   "Myomer:Standard\nCockpit:Standard Cockpit\n"
                                                                   "Gyro:Standard Gyro\nEjection:Full Head Ejection\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string got;
        std::vector<std::string> said;
        ASSERT_EQ(mtfSheet(c.file.data(), c.file.size(), &got, &said, &error), 0) << error.line << ": " << error.why;
        EXPECT_EQ(got, sheet);
        EXPECT_EQ(said, std::vector<std::string>{});
    }
}

// Goes on behind the text it put in, so a replacement that contains the searched text is not
// replaced again. from must not be empty: an empty string is found at each position and the loop
// would not end. Works on its own copy of s.
std::string replaceAll(std::string s, const std::string &from, const std::string &to) {
    for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
    return s;
}

// The program's path is put in single quotes so that blanks in it do no harm. args is passed as it
// stands, so a caller has to quote a path inside it, as the tests with the bundled example do.
RunResult run(const ScratchDir &dir, const std::string &binary, const std::string &args) {
    return runIn(dir.path, "'" + binary + "' " + args);
}

// Converts the sheet `sheet` with mep2mec in a folder of its own and gives
// the mech file it wrote ("" for none).
std::string mechFileOf(const std::string &sheet) {
    // The folder is new for each call, so the mech file found in it can only be the one this call
    // made. It is removed from view of the caller; only the bytes are returned.
    ScratchDir dir;
    writeFile(dir.file("s.mep"), sheet);
    RunResult r = run(dir, Mep2mec, "s");
    // An EXPECT because an ASSERT returns without a value and cannot stand in a function that
    // gives one. After a failure the search still runs, and the caller then compares whatever came
    // out.
    EXPECT_EQ(r.status, 0) << r.err;
    // The mech file is named after the unit's code and not after the sheet, "KTR-5S.mec" for the
    // kestrel, so it is looked for by its ending. The length is tested first because size() - 4
    // would wrap round for a shorter name.
    for (const std::string &name : listDir(dir.path))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mec") == 0) return readFile(dir.file(name));
    return "";
}

// Each fixture unit: the sheet, the report and the status of mtf2mep, the
// mech file mep2mec makes of the sheet (as mecdump shows it), and the round
// trip of that file through mec2mtf, mtf2mep and mep2mec.
TEST(Mtf2mep, FixtureUnits) {
    const struct {
        const char *name;
        int status;     // of mtf2mep
        int backStatus; // of mec2mtf on the mech file made
        int againStatus; // of mtf2mep on the unit mec2mtf wrote: 2 for tech base 0, which comes back a Clan unit's
    } cases[] = {
        {"every-kind", 0, 0, 0},  // an Inner Sphere biped with every kind of item the catalogue holds
        {"quad", 0, 0, 0},        // a quad's section and armour names, its legs' structure
        {"clan", 2, 2, 2},        // a Clan OmniMech: tech base 0, Clan sizes; back with Inner Sphere sizes
        {"omni", 2, 0, 0},        // pods in both spellings, ECM the catalogue lacks
        {"old-crlf", 2, 0, 0},    // the older layout, CR LF, lower-case keys, no final line end, UTF-8
        {"six-lines", 2, 0, 0},   // a head and a leg of six lines, an item in a leg's padding
        {"patchwork", 2, 0, 0},   // patchwork armour, a description run on to a second line
        {"tripod", 2, 0, 0},      // the centre leg left out
        {"comma", 2, 0, 0},       // a weapon name holding a comma, a block that disagrees
        {"split", 2, 2, 0},       // an item split over two locations, whole in the first; back it overfills it
        {"current", 0, 0, 0},     // a current export: a tool's line first, quirks, cluster and Artemis rounds
        {"split-neighbours", 2, 2, 2},  // splits without their mark, a rear head weapon, XL gyro, small cockpit
        {"clan-a", 2, 2, 2},      // the Clan OmniMech's A variant: its own code, a Clan AMS's shots
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string unit = std::string(c.name) + ".mtf";
        writeFile(dir.file(unit), readFile(MtfFixtures + "/" + unit));
        RunResult r = run(dir, Mtf2mep, unit);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, readFile(MtfFixtures + "/" + c.name + ".mep"));
        EXPECT_EQ(r.err, readFile(MtfFixtures + "/" + c.name + ".err"));
        std::string mec = mechFileOf(r.out);
        ASSERT_NE(mec, "");
        writeFile(dir.file("u.mec"), mec);
        RunResult dump = run(dir, Mecdump, "u.mec");
        std::string expected = readFile(MtfFixtures + "/" + c.name + ".dump");
        // mecdump's first line names the file.
        EXPECT_EQ(dump.out.substr(dump.out.find('\n')), expected.substr(expected.find('\n')));
        RunResult back = run(dir, Mec2mtf, "u.mec");
        EXPECT_EQ(back.status, c.backStatus) << back.err;
        writeFile(dir.file("back.mtf"), back.out);
        RunResult again = run(dir, Mtf2mep, "back.mtf");
        EXPECT_EQ(again.status, c.againStatus) << again.err;
        if (c.backStatus == 0) EXPECT_EQ(mechFileOf(again.out), mec);
        else EXPECT_NE(mechFileOf(again.out), mec);
    }
}

// The bundled unit and the bundled mech file must agree byte for byte, in both directions and
// without a report. A change to either example, or to the converters, that breaks the pair shows
// here.
TEST(Mtf2mep, BundledExampleGivesItsMechFile) {
    ScratchDir dir;
    RunResult r = run(dir, Mtf2mep, "'" + Examples + "/kestrel.mtf'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(mechFileOf(r.out), readFile(Examples + "/KTR-5S.mec"));
    // Starts from the bundled mech file and not from the one just made, so this half can be judged
    // even when the first half fails.
    RunResult back = run(dir, Mec2mtf, "'" + Examples + "/KTR-5S.mec'");
    EXPECT_EQ(back.status, 0) << back.err;
    writeFile(dir.file("back.mtf"), back.out);
    RunResult again = run(dir, Mtf2mep, "back.mtf");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(mechFileOf(again.out), readFile(Examples + "/KTR-5S.mec"));
}

TEST(Mtf2mep, StrictAndOutputFile) {
    ScratchDir dir;
    writeFile(dir.file("clan.mtf"), readFile(MtfFixtures + "/clan.mtf"));
    writeFile(dir.file("every.mtf"), readFile(MtfFixtures + "/every-kind.mtf"));
    // --strict: whatever would be lost writes nothing.
    RunResult r = run(dir, Mtf2mep, "--strict -o clan.mep clan.mtf");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(exists(dir.file("clan.mep")));
    EXPECT_NE(r.err.find("mtf2mep: clan.mtf: not written: --strict and 6 things that cannot reach the game\n"),
              std::string::npos) << r.err;
    r = run(dir, Mtf2mep, "--strict -o every.mep every.mtf");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("every.mep")), readFile(MtfFixtures + "/every-kind.mep"));
    // -o takes the sheet; the report still goes to standard error.
    r = run(dir, Mtf2mep, "-o c.mep -- clan.mtf");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(readFile(dir.file("c.mep")), readFile(MtfFixtures + "/clan.mep"));
    // The unit read is never replaced, nor a link.
    r = run(dir, Mtf2mep, "-o clan.mtf clan.mtf");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(readFile(dir.file("clan.mtf")), readFile(MtfFixtures + "/clan.mtf"));
    ASSERT_EQ(symlink("every.mtf", dir.file("link.mep").c_str()), 0);
    r = run(dir, Mtf2mep, "-o link.mep clan.mtf");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(dir.file("every.mtf")), readFile(MtfFixtures + "/every-kind.mtf"));
    // A file that is no unit leaves no output file.
    writeFile(dir.file("bad.mtf"), "hello\n");
    r = run(dir, Mtf2mep, "-o bad.mep bad.mtf");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "mtf2mep: bad.mtf: line 1: expected 'chassis:' or 'Version:' (the first line of an MTF unit)\n");
    EXPECT_FALSE(exists(dir.file("bad.mep")));
}

// Hostile files: each a clear line with its line number and nothing on
// standard output, or, where the unit is still whole, its sheet.
TEST(Mtf2mep, HostileFiles) {
    // All cases go under the one name f.mtf, each written over the last, so that the expected
    // messages share their beginning.
    ScratchDir dir;
    std::string kestrel = readFile(Examples + "/kestrel.mtf");
    // 50 << 20 is 52,428,800 characters in a single line. The unit in front of it is whole, so the
    // text must be read past and change nothing in the result.
    std::string longDescription = kestrel + "\nhistory:" + std::string(50 << 20, 'x') + "\n";
    std::string manyWeapons = kestrel;
    {
        // Puts 10000 equal lines in place of the block of 7. The head states the true number, so
        // the block is consistent in itself and disagrees only with the slot lines.
        std::string block = "Weapons:10000\n";
        for (int i = 0; i < 10000; ++i) block += "Medium Laser, Left Arm\n";
        // The block runs from its own head up to the line end before the first section; that line
        // end is kept, so the section still begins on a line of its own.
        size_t from = manyWeapons.find("Weapons:7\n"), to = manyWeapons.find("\nLeft Arm:");
        manyWeapons.replace(from, to - from, block);
    }
    // Cuts the unit off just before its last section. The error gives the last line that is left.
    std::string noRightLeg = kestrel.substr(0, kestrel.find("Right Leg:"));
    std::string binary;
    // Bytes that are the same in each run. The factor is odd, so any 256 steps in a row give all
    // 256 values, zero bytes and line ends among them; the first byte is 0. The largest product,
    // 4095 * 7919, is well within an int.
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 7919) & 0xFF);
    const struct {
        const char *name;
        std::string bytes;
        int status;
        std::string err;  // standard error, exactly
    } cases[] = {
        {"empty", "", 1, "mtf2mep: f.mtf: line 1: expected 'chassis:' or 'Version:' (the file holds no line)\n"},
        {"binary", binary, 1, "mtf2mep: f.mtf: line 1: expected 'chassis:' or 'Version:' (the first line of an MTF unit)\n"},
        {"missing section", noRightLeg, 1, "mtf2mep: f.mtf: line 139: the file ends without the section 'Right Leg:'\n"},
        {"50 MB description", longDescription, 0, ""},
        {"10000 weapon lines", manyWeapons, 2,
         "mtf2mep: f.mtf: the weapons block lists 0 Small Laser in Head, and the slot lines place 1\n"
         "mtf2mep: f.mtf: the weapons block lists 0 Medium Laser in Center Torso, and the slot lines place 1\n"
         "mtf2mep: f.mtf: the weapons block lists 0 LRM-10 in Right Torso, and the slot lines place 1\n"
         "mtf2mep: f.mtf: the weapons block lists 0 SRM-6 in Left Torso, and the slot lines place 1\n"
         "mtf2mep: f.mtf: the weapons block lists 0 Large Laser in Right Arm, and the slot lines place 1\n"
         "mtf2mep: f.mtf: the weapons block lists 10000 Medium Laser in Left Arm, and the slot lines place 1\n"
         "mtf2mep: f.mtf: the weapons block lists 0 ER Medium Laser in Left Arm, and the slot lines place 1\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir.file("f.mtf"), c.bytes);
        RunResult r = run(dir, Mtf2mep, "f.mtf");
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        // A refused file must put nothing on standard output, so that a caller who sends it to a
        // file does not take half a sheet for a whole one.
        if (c.status == 1) {
            EXPECT_EQ(r.out, "");
        } else {
            // The same mech file even with 10000 lasers in the weapons block: the slot lines
            // decide what the unit carries, and the block is only compared with them.
            EXPECT_EQ(mechFileOf(r.out), readFile(Examples + "/KTR-5S.mec"));
        }
    }
}

// Both programs have to refuse the same damaged files for the same reason. The cuts are nothing at
// all, one byte, 20 bytes and all but the last byte.
TEST(Mec2mtf, RefusesWhatMecdumpRefuses) {
    ScratchDir dir;
    std::string mec = readFile(Examples + "/KTR-5S.mec");
    for (size_t cut : {size_t{0}, size_t{1}, size_t{20}, mec.size() - 1}) {
        SCOPED_TRACE(cut);
        writeFile(dir.file("cut.mec"), mec.substr(0, cut));
        RunResult dump = run(dir, Mecdump, "cut.mec");
        RunResult r = run(dir, Mec2mtf, "cut.mec");
        EXPECT_EQ(dump.status, 1);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        // From the first colon on the two messages must be equal; before it stands the name of the
        // program, which differs.
        std::string why = dump.err.substr(dump.err.find(':'));
        EXPECT_EQ(r.err.substr(r.err.find(':')), why);
    }
}

// A mech file whose slots an MTF unit cannot give back (free slots that are
// no Empty entries) is written anyway, with what differs (status 2).
TEST(Mec2mtf, SaysWhatDoesNotComeBack) {
    ScratchDir dir;
    writeFile(dir.file("a.mec"), readFile(std::string(FIXTURES_DIR) + "/alpha-one-weapon.mec"));
    RunResult r = run(dir, Mec2mtf, "a.mec");
    // Status 2, not 1: the unit is on standard output even though part of the mech file is lost in
    // it.
    EXPECT_EQ(r.status, 2);
    // A section is written with its head although the mech file has nothing for it to hold; the
    // reader refuses a unit that lacks one.
    EXPECT_NE(r.out.find("Right Arm:\n"), std::string::npos);
    EXPECT_NE(r.err.find("mec2mtf: a.mec: offset 72: the 0 slots of HD do not come back from an MTF unit"),
              std::string::npos) << r.err;
    // The unit written converts to the file the report describes.
    writeFile(dir.file("a.mtf"), r.out);
    // The unit is sound by itself and converts without reports. That the result differs from the
    // first mech file was said by mec2mtf above.
    RunResult sheet = run(dir, Mtf2mep, "a.mtf");
    EXPECT_EQ(sheet.status, 0) << sheet.err;
    EXPECT_NE(mechFileOf(sheet.out), "");
    // The mech file is named as its own output and must be refused.
    r = run(dir, Mec2mtf, "-o a.mec a.mec");
    EXPECT_EQ(r.status, 1);
    // Reports on what does not come back can stand in front of the refusal, so only the text from
    // the last program name on is compared.
    EXPECT_EQ(r.err.substr(r.err.rfind("mec2mtf: ")), "mec2mtf: 'a.mec' is the mech file read; not replaced by its unit\n");
}

// The weapon list holds 40 entries: a unit with more weapon items is
// converted with one report.
TEST(MtfSheet, MoreWeaponsThanTheListHolds) {
    for (int weapons : {40, 41}) {
        SCOPED_TRACE(weapons);
        std::string u = "chassis:Test Unit\nmodel:TU-1\nConfig:Biped\nTechBase:Inner Sphere\nEra:3025\nMass:50\n"
                        "Engine:200 Fusion Engine\nStructure:IS Standard\nHeat Sinks:10 Single\nWalk MP:4\nJump MP:0\n"
                        "Armor:Standard(Inner Sphere)\n";
        for (const char *k : {"LA", "RA", "LT", "RT", "CT", "HD", "LL", "RL", "RTL", "RTR", "RTC"})
            u += std::string(k) + " Armor:5\n";
        u += "Weapons:0\n";
        int left = weapons;
        for (const char *section : {"Left Arm", "Right Arm", "Left Torso", "Right Torso", "Center Torso", "Head",
                                    "Left Leg", "Right Leg"}) {
            u += std::string("\n") + section + ":\n";
            for (int i = 0; i < 12; ++i) u += left-- > 0 ? "ISMediumLaser\n" : "-Empty-\n";
        }
        std::string sheet;
        std::vector<std::string> reports;
        MtfError error{};
        ASSERT_EQ(mtfSheet(u.data(), u.size(), &sheet, &reports, &error), 0) << error.why;
        int said = 0;
        for (const std::string &r : reports)
            said += r.find("41 weapons: the game's weapon list holds 40; the rest are not listed") != std::string::npos;
        EXPECT_EQ(said, weapons > 40 ? 1 : 0);
    }
}

// A section of a unit holds 12 slot lines: slots that fill more are cut
// there with one report, and a location's free lines are "-Empty-".
TEST(Mec2mtf, ASectionHoldsTwelveSlotLines) {
    // Takes a real mech file as parsed and changes two locations in memory, to reach a state the
    // converters' own files need not show: 14 slots in the head.
    const std::string mec = readFile(Examples + "/KTR-5S.mec");
    MechFileView view{};
    MechFileError error{};
    ASSERT_EQ(parseMechFile(reinterpret_cast<const unsigned char *>(mec.data()), mec.size(), &view, &error), 0);
    // Makes sure row 27 is the weapon the expected lines name, so that a changed catalogue fails
    // here and not in the long text below.
    const MtfItem *gauss = mtfItemOf(ItemKind::Weapon, 27, false);
    ASSERT_EQ(std::string(gauss->canonical), "ISGaussRifle");
    // Two entries of 7 slots each make 14 lines, 2 more than a section holds.
    view.slots[HD] = 2;  // two Gauss rifles: 14 slot lines
    for (int j = 0; j < 2; ++j) view.slot[HD][j] = MechSlot{ClassWeapon, 27, 7, 0};
    // One entry of 1 slot, which leaves 12 - 1 = 11 lines to be filled up as free.
    view.slots[LL] = 1;  // one Hip: 11 free lines
    view.slot[LL][0] = MechSlot{ClassActuator, 4, 1, 0};
    std::vector<std::string> problems;
    const std::string unit = mtfUnitOf(view, &problems);
    // Gives the slot lines of one section, with the last line end. The 3 added to the name's
    // length are the line end before it, the colon and the line end after it. A section ends at a
    // blank line, or with the text if it is the last.
    auto section = [&unit](const std::string &name) {
        size_t at = unit.find("\n" + name + ":\n");
        EXPECT_NE(at, std::string::npos) << name;
        size_t from = at + name.size() + 3, to = unit.find("\n\n", from);
        return unit.substr(from, to == std::string::npos ? std::string::npos : to + 1 - from);
    };
    // All 12 lines are the same: the first rifle gives 7 and the second 5, its last 2 being cut.
    std::string gaussLines;
    for (int i = 0; i < 12; ++i) gaussLines += "ISGaussRifle\n";
    EXPECT_EQ(section("Head"), gaussLines);
    std::string hip = "Hip\n";
    for (int i = 0; i < 11; ++i) hip += "-Empty-\n";
    EXPECT_EQ(section("Left Leg"), hip);
    // Needed before the first report is read. The report on the head must be the first of the
    // list.
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems[0].find("the slots of HD fill 14 slot lines; a unit file's section holds 12, the rest are left out"),
              std::string::npos) << problems[0];
}

// Runs the same words through both converters, so that they keep to one manner of help, errors and
// status.
TEST(MtfPrograms, OptionWords) {
    ScratchDir dir;
    for (const std::string &prog : {Mtf2mep, Mec2mtf}) {
        // The part after the last slash, which is how the programs name themselves in their
        // messages.
        std::string name = prog.substr(prog.rfind('/') + 1);
        SCOPED_TRACE(name);
        RunResult help = run(dir, prog, "--help");
        EXPECT_EQ(help.status, 0);
        // A search backwards that may begin only at 0 finds the text there or nowhere, so this
        // asks whether the output starts with it.
        EXPECT_EQ(help.out.rfind("Usage: " + name + " ", 0), 0u) << help.out;
        EXPECT_EQ(help.err, "");
        RunResult version = run(dir, prog, "--version");
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out.rfind(name + " ", 0), 0u) << version.out;
        // No unit at all, an unknown option, two units, and an option whose value is missing. Each
        // must show the usage on standard error and leave standard output empty.
        for (const char *args : {"", "-x f", "a b", "-o"}) {
            RunResult bad = run(dir, prog, args);
            EXPECT_EQ(bad.status, 1) << args;
            EXPECT_EQ(bad.out, "") << args;
            EXPECT_NE(bad.err.find("Usage: " + name), std::string::npos) << args << ": " << bad.err;
        }
        // After "--" a name with a dash in front is a file and not an option, so the complaint is
        // about the file.
        RunResult missing = run(dir, prog, "-- -none");
        EXPECT_EQ(missing.status, 1);
        EXPECT_EQ(missing.err, name + ": cannot open '-none': No such file or directory\n");
        // A folder can be opened but not read, so the message is of the reading and not of the
        // opening.
        RunResult folder = run(dir, prog, ".");
        EXPECT_EQ(folder.status, 1);
        EXPECT_EQ(folder.err, name + ": cannot read '.': Is a directory\n");
    }
}

// mepbatch takes units beside sheets: each unit's file is what mtf2mep's
// sheet gives through mep2mec, its reports on standard error, a file that is
// no unit a failed entry of the batch.
TEST(MtfBatch, UnitsBesideSheets) {
    ScratchDir dir;
    ASSERT_EQ(mkdir(dir.file("in").c_str(), 0777), 0);
    ASSERT_EQ(mkdir(dir.file("out").c_str(), 0777), 0);
    for (const char *name : {"quad", "comma"})
        writeFile(dir.file(std::string("in/") + name + ".mtf"), readFile(MtfFixtures + "/" + name + ".mtf"));
    writeFile(dir.file("in/kestrel.mep"), readFile(Examples + "/kestrel.mep"));
    writeFile(dir.file("in/bad.MTF"), "chassis:X\n");
    RunResult r = run(dir, MEPBATCH_BINARY, "-o out in");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "in/bad.MTF: failed\n"
              "in/comma.mtf -> out/LRF-1C.mec: 1 weapons, 78 slots, 0 critical lines not recognised\n"
              "in/kestrel.mep -> out/KTR-5S.mec: 7 weapons, 71 slots, 0 critical lines not recognised\n"
              "in/quad.mtf -> out/PCR-2Q.mec: 2 weapons, 75 slots, 0 critical lines not recognised\n"
              "Converted 3 of 4 sheets, 1 with losses\n"
              "Failed: in/bad.MTF\n"
              "With losses: in/comma.mtf\n");
    std::string comma = readFile(MtfFixtures + "/comma.err");
    EXPECT_EQ(r.err, "mepbatch: in/bad.MTF: line 1: the file ends without a 'model:' line\n" +
                         replaceAll(comma, "mtf2mep: comma.mtf:", "mepbatch: in/comma.mtf:"));
    EXPECT_EQ(readFile(dir.file("out/KTR-5S.mec")), readFile(Examples + "/KTR-5S.mec"));
    EXPECT_EQ(readFile(dir.file("out/LRF-1C.mec")), mechFileOf(readFile(MtfFixtures + "/comma.mep")));
    EXPECT_EQ(readFile(dir.file("out/PCR-2Q.mec")), mechFileOf(readFile(MtfFixtures + "/quad.mep")));
}

// The bundled unit with one line changed: what the sheet then holds and
// the lines that say what could not reach the game.
TEST(MtfSheet, HeaderValues) {
    const std::string kestrel = readFile(Examples + "/kestrel.mtf");
    struct Case {
        const char *from, *to;
        void (*check)(const SheetDescription &);
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {"Era:3055", "Era:3049", [](const SheetDescription &d) { EXPECT_EQ(d.techBase, 1); }, {}},
        {"Era:3055", "Era:3050", [](const SheetDescription &d) { EXPECT_EQ(d.techBase, 2); }, {}},
        {"Era:3055", "Era:3054", [](const SheetDescription &d) { EXPECT_EQ(d.techBase, 2); }, {}},
        {"Era:3055", "Era:3150", [](const SheetDescription &d) { EXPECT_EQ(d.techBase, 3); }, {}},
        // An Inner Sphere unit's tech base comes from its year: without one it is 0, and said.
        {"Era:3055", "Source:none", [](const SheetDescription &d) { EXPECT_EQ(d.techBase, 0); },
         {"line 5: an Inner Sphere unit without 'Era:': no year gives its tech base, so it gets tech base 0"}},
        {"Era:3055", "Era:unknown", [](const SheetDescription &d) { EXPECT_EQ(d.techBase, 0); },
         {"line 6: the era 'unknown' is no year: no year gives the unit's tech base, so it gets tech base 0"}},
        {"TechBase:Inner Sphere", "TechBase:Mixed (IS Chassis)",
         [](const SheetDescription &d) {
             EXPECT_EQ(d.techBase, 0);
             EXPECT_EQ(d.origin, "Mixed (IS Chassis)");
             EXPECT_EQ(d.year, "3055");
         },
         {"line 5: a Mixed unit: the game's tech bases know only the Inner Sphere, so it gets tech base 0"}},
        {"Config:Biped", "config:biped omnimech", [](const SheetDescription &d) { EXPECT_FALSE(d.quad); }, {}},
        {"Engine:275 XL Engine", "Engine:275 XL (Clan) Engine(IS)",
         [](const SheetDescription &d) { EXPECT_TRUE(d.xlEngine); }, {}},
        {"Engine:275 XL Engine", "Engine:275 XXL Engine",
         [](const SheetDescription &d) {
             EXPECT_FALSE(d.xlEngine);
             EXPECT_EQ(d.crit[18].text, "Empty");  // the first slot of the right torso
         },
         {"line 12: the engine '275 XXL Engine' has no word on the sheet; the sheet gives a standard one",
          "Right Torso slots 1-3: the engine slots of a side torso are the game's only for an XL engine; left free",
          "Left Torso slots 1-3: the engine slots of a side torso are the game's only for an XL engine; left free"}},
        {"Structure:IS Standard", "Structure:Endo-Steel", [](const SheetDescription &d) { EXPECT_TRUE(d.endoSteel); }, {}},
        {"Structure:IS Standard", "Structure:IS Endo-Composite", [](const SheetDescription &d) { EXPECT_FALSE(d.endoSteel); },
         {"line 13: the structure 'IS Endo-Composite' has no word on the sheet; the sheet gives a standard one"}},
        {"Heat Sinks:12 Double", "Heat Sinks:12 Clan Double",
         [](const SheetDescription &d) { EXPECT_TRUE(d.doubleHeatSinks); }, {}},
        {"Heat Sinks:12 Double", "Heat Sinks:12 Laser",
         [](const SheetDescription &d) { EXPECT_FALSE(d.doubleHeatSinks); },
         {"line 16: heat sinks '12 Laser' have no word on the sheet; the sheet gives single ones"}},
        {"Armor:Ferro-Fibrous(Inner Sphere)", "Armor:Standard Armor",
         [](const SheetDescription &d) { EXPECT_FALSE(d.ferroFibre); }, {}},
        {"Armor:Ferro-Fibrous(Inner Sphere)", "Armor:Heavy Ferro-Fibrous",
         [](const SheetDescription &d) { EXPECT_FALSE(d.ferroFibre); },
         {"line 20: the armour 'Heavy Ferro-Fibrous' has no word on the sheet; the sheet gives standard"}},
        {"CT Armor:26", "CT Armor:300", [](const SheetDescription &d) { EXPECT_EQ(d.armour[CT], 255); },
         {"line 25: 300 points of CT armour: the game keeps at most 255"}},
        {"Mass:55", "Mass:100",
         [](const SheetDescription &d) {
             EXPECT_EQ(d.tons, 100);
             EXPECT_EQ(d.structure[CT], 31);
             EXPECT_EQ(d.structure[RA], 17);
         },
         {}},
        {"Myomer:Standard", "Myomer:Standard\nGyro:XL Gyro\nCockpit:Small Cockpit",
         [](const SheetDescription &) {},
         {"line 15: the gyro 'XL Gyro' has no word on the sheet; the game knows a standard one only",
          "line 16: the cockpit 'Small Cockpit' has no word on the sheet; the game knows a standard one only"}},
        {"Myomer:Standard", "Myomer:Standard\nGyro:Heavy Duty Gyro\nCockpit:Torso-Mounted Cockpit",
         [](const SheetDescription &) {},
         {"line 15: the gyro 'Heavy Duty Gyro' has no word on the sheet; the game knows a standard one only",
          "line 16: the cockpit 'Torso-Mounted Cockpit' has no word on the sheet; the game knows a standard one only"}},
        {"Walk MP:5", "Walk MP:255", [](const SheetDescription &d) { EXPECT_EQ(d.walk, 255); }, {}},
        {"model:KTR-5S", "model:KTR/5S \"Kes\"",
         [](const SheetDescription &d) {
             EXPECT_EQ(d.code, "KTR-5S");
             EXPECT_EQ(d.name, "Kestrel Striker \"Kes\"");
         },
         {}},
        {"model:KTR-5S", "model:", [](const SheetDescription &d) { EXPECT_EQ(d.code, "KestrelStriker"); },
         {"line 2: the unit has no model; its code is 'KestrelStriker'"}},
        // A model that is no code (a Clan variant's word): the chassis and the
        // word make the code, so that variants never share one.
        {"chassis:Kestrel Striker\nmodel:KTR-5S", "chassis:Frost Hare\nmodel:Prime",
         [](const SheetDescription &d) {
             EXPECT_EQ(d.code, "FrostHare-Prime");
             EXPECT_EQ(d.name, "Frost Hare Prime");
         },
         {}},
        {"chassis:Kestrel Striker\nmodel:KTR-5S", "chassis:Frost Hare\nmodel:A",
         [](const SheetDescription &d) { EXPECT_EQ(d.code, "FrostHare-A"); }, {}},
        {"chassis:Kestrel Striker\nmodel:KTR-5S", "chassis:Frost Hare\nmodel:2",
         [](const SheetDescription &d) { EXPECT_EQ(d.code, "FrostHare-2"); }, {}},
        {"chassis:Kestrel Striker\nmodel:KTR-5S", "chassis:Hare\nmodel:(Standard)",
         [](const SheetDescription &d) {
             EXPECT_EQ(d.code, "Hare-Standard");
             EXPECT_EQ(d.name, "Hare (Standard)");
         },
         {}},
        {"chassis:Kestrel Striker", "chassis:Mad Cat (Timber Wolf)\nclanname:Timber Wolf",
         [](const SheetDescription &d) {
             EXPECT_EQ(d.code, "KTR-5S");
             EXPECT_EQ(d.name, "Mad Cat (Timber Wolf)");
         },
         {}},
        {"chassis:Kestrel Striker\nmodel:KTR-5S", "chassis:Mad Cat (Timber Wolf)\nmodel:Prime",
         [](const SheetDescription &d) {
             EXPECT_EQ(d.code, "MadCat-Prime");
             EXPECT_EQ(d.name, "Mad Cat (Timber Wolf)");
         },
         {"line 1: the name line holds 39 characters; the name keeps 21 of its 27 and the code is 'MadCat-Prime'"}},
        {"model:KTR-5S", "model:LM1A", [](const SheetDescription &d) { EXPECT_EQ(d.code, "LM1A"); }, {}},
        // A code too long for the name line keeps the variant's word.
        {"chassis:Kestrel Striker\nmodel:KTR-5S", "chassis:Kestrel Striker Heavy Assault Prototype Mark\nmodel:Prime",
         [](const SheetDescription &d) {
             EXPECT_EQ(d.code, "KestrelStrikerHeavyAssaultPr-Prime");
             EXPECT_EQ(d.name, "");
         },
         {"line 1: the name line holds 39 characters; the name keeps 0 of its 50 and the code is "
          "'KestrelStrikerHeavyAssaultPr-Prime'"}},
        // A control character in the model changes its words: said.
        {"model:KTR-5S", "model:KTR-5\x01S",
         [](const SheetDescription &d) {
             EXPECT_EQ(d.code, "KTR-5");
             EXPECT_EQ(d.name, "Kestrel Striker S");
         },
         {"line 2: 1 control character (a tab or another) in the model is read as a blank"}},
        {"model:KTR-5S", "model:KTR-5S\tKes",
         [](const SheetDescription &d) {
             EXPECT_EQ(d.code, "KTR-5S");
             EXPECT_EQ(d.name, "Kestrel Striker Kes");
         },
         {"line 2: 1 control character (a tab or another) in the model is read as a blank"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.to);
        std::string file = kestrel;
        ASSERT_NE(file.find(c.from), std::string::npos);
        file.replace(file.find(c.from), strlen(c.from), c.to);
        MtfUnit unit;
        MtfError error;
        ASSERT_EQ(readMtfUnit(file.data(), file.size(), &unit, &error), 0) << error.why;
        UnitSheet out;
        ASSERT_EQ(unitSheet(unit, &out, &error), 0) << error.why;
        c.check(out.sheet);
        EXPECT_EQ(out.reports, c.reports);
    }
    // Values that are no values of their kind refuse the unit.
    const struct {
        const char *from, *to;
        long line;
        const char *why;
    } refused[] = {
        {"Mass:55", "Mass:heavy", 11, "'Mass:' expected a number"},
        // What the game holds no value for is refused, never changed.
        {"Mass:55", "Mass:57", 11, "'Mass:' 57 tons have no row of internal structure (20 to 100 tons in fives)"},
        {"Mass:55", "Mass:256", 11, "'Mass:' 256 tons have no row of internal structure"},
        {"Mass:55", "Mass:15", 11, "'Mass:' 15 tons have no row of internal structure"},
        {"Walk MP:5", "Walk MP:261", 17, "'Walk MP:' 261 is more than the game holds (a number from 0 to 255)"},
        {"Jump MP:3", "Jump MP:256", 18, "'Jump MP:' 256 is more than the game holds"},
        {"Heat Sinks:12 Double", "Heat Sinks:300 Double", 16, "'Heat Sinks:' 300 is more than the game holds"},
        {"Walk MP:5", "Walk MP:", 17, "'Walk MP:' expected a number"},
        {"Config:Biped", "Config:LAM", 4, "'Config:' expected Biped, Quad or Tripod"},
        {"TechBase:Inner Sphere", "TechBase:Periphery", 5, "'TechBase:' expected Inner Sphere, Clan or Mixed"},
        {"Engine:275 XL Engine", "Engine:XL", 12, "'Engine:' expected a rating and a type"},
        {"RTC Armor:8", "RTC Armor:lots", 31, "'RTC Armor:' expected a number"},
        {"RTC Armor:8\n", "", 153, "the file ends without a 'RTC Armor:' line"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.to);
        std::string file = kestrel;
        file.replace(file.find(r.from), strlen(r.from), r.to);
        MtfUnit unit;
        MtfError error;
        ASSERT_EQ(readMtfUnit(file.data(), file.size(), &unit, &error), 0) << error.why;
        UnitSheet out;
        EXPECT_EQ(unitSheet(unit, &out, &error), 1);
        EXPECT_EQ(error.line, r.line);
        EXPECT_NE(strstr(error.why.c_str(), r.why), nullptr) << error.why;
    }
}

// A biped of the keyed layout with `weapons` as its weapons block, whose
// sections hold `lines` from their first slot (by section name), the rest of
// every section free.
std::string unitWithSections(const std::string &weapons,
                             const std::vector<std::pair<std::string, std::vector<std::string>>> &lines) {
    std::string u = unitWith(weapons);
    for (const auto &[section, slots] : lines) {
        size_t at = u.find("\n" + section + ":\n");
        EXPECT_NE(at, std::string::npos) << section;
        at += section.size() + 3;
        for (const std::string &slot : slots) {
            u.replace(at, 8, slot + "\n");  // over one "-Empty-" line
            at += slot.size() + 1;
        }
    }
    return u;
}

std::vector<std::string> times(int n, const std::string &line) { return std::vector<std::string>(n, line); }

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Reads `text` as a unit and makes its sheet into `out`: true when both
// succeed, each critical line `crits` names holds its "number text" and the
// reports are `reports` (a failure names what differs).
bool sheetHolds(const std::string &text, const std::vector<std::pair<int, std::string>> &crits,
                const std::vector<std::string> &reports, UnitSheet *out) {
    MtfUnit unit;
    MtfError error;
    if (readMtfUnit(text.data(), text.size(), &unit, &error) != 0) {
        ADD_FAILURE() << "refused at line " << error.line << ": " << error.why;
        return false;
    }
    if (unitSheet(unit, out, &error) != 0) {
        ADD_FAILURE() << "no sheet: " << error.why;
        return false;
    }
    for (const auto &[at, want] : crits) {
        const SheetCrit &crit = out->sheet.crit[at];
        EXPECT_EQ(std::to_string(crit.number) + " " + std::string(crit.text), want) << at;
    }
    EXPECT_EQ(out->reports, reports);
    return true;
}

// An item's slot lines in two neighbouring locations are one item, placed
// where the weapons block names it, else where more of its lines stand, its
// numbered line there and further slots in the other; runs that are no two
// halves of one item (not neighbours, lines that do not add up) are not.
TEST(MtfSheet, SplitItems) {
    // Sheet lines: HD 0-5, CT 6-17, RT 18-29, LT 30-41, RA 42-53, LA 54-65.
    const std::vector<std::string> free10 = times(10, "-Empty-"), free4 = times(4, "-Empty-");
    const struct {
        const char *what;
        std::string unit;
        std::vector<std::pair<int, std::string>> crits;  // index, "number text"
        std::vector<std::string> reports;
    } cases[] = {
        {"centre and side torso, the block naming the centre",
         unitWithSections("Weapons:1\nISHeavyGaussRifle, Center Torso",
                          {{"Center Torso", joined(free10, times(2, "ISHeavyGaussRifle"))},
                           {"Right Torso", times(9, "ISHeavyGaussRifle")}}),
         {{16, "11 Heavy Gauss Rifle"}, {17, "0 Heavy Gauss Rifle"}, {18, "0 Heavy Gauss Rifle"},
          {26, "0 Heavy Gauss Rifle"}, {27, "10 Empty"}},
         {"Center Torso slots 11-12 and Right Torso slots 1-9: ISHeavyGaussRifle is one item split over two "
          "locations; the game places it whole in Center Torso"}},
        {"centre and side torso, the block naming neither",
         unitWithSections("Weapons:0", {{"Center Torso", joined(free10, times(2, "Autocannon/20"))},
                                        {"Left Torso", times(8, "Autocannon/20")}}),
         {{16, "0 Auto Cannon/20   "}, {30, "1 Auto Cannon/20   "}, {37, "0 Auto Cannon/20   "}},
         {"Center Torso slots 11-12 and Left Torso slots 1-8: Autocannon/20 is one item split over two locations; "
          "the game places it whole in Left Torso",
          "the weapons block lists 0 Auto Cannon/20 in Left Torso, and the slot lines place 1"}},
        {"side torso and arm, marked",
         unitWithSections("Weapons:1\nISAC20, Right Arm",
                          {{"Right Torso", joined(joined(free4, free4), times(3, "ISAC20 (split)"))},
                           {"Right Arm", joined(free4, times(7, "ISAC20 (split)"))}}),
         {{26, "0 Auto Cannon/20   "}, {46, "5 Auto Cannon/20   "}, {52, "0 Auto Cannon/20   "}},
         {"Right Torso slots 9-11 and Right Arm slots 5-11: ISAC20 (split) is one item split over two locations; "
          "the game places it whole in Right Arm"}},
        {"two arms are no neighbours",
         unitWithSections("Weapons:0", {{"Left Arm", joined(free4, times(3, "ISAC20"))},
                                        {"Right Arm", joined(free4, times(7, "ISAC20"))}}),
         {{46, "5 Auto Cannon/20   "}, {58, "5 Auto Cannon/20   "}},
         {"Right Arm slots 5-11: ISAC20 fills 7 of the 10 slots it takes; it is placed as a whole one",
          "Left Arm slots 5-7: ISAC20 fills 3 of the 10 slots it takes; it is placed as a whole one",
          "the weapons block lists 0 Auto Cannon/20 in Right Arm, and the slot lines place 1",
          "the weapons block lists 0 Auto Cannon/20 in Left Arm, and the slot lines place 1"}},
        {"lines that do not add up to the item",
         unitWithSections("Weapons:0", {{"Right Torso", joined(joined(free4, free4), times(3, "ISAC20"))},
                                        {"Right Arm", joined(free4, times(6, "ISAC20"))}}),
         {{26, "9 Auto Cannon/20   "}, {46, "5 Auto Cannon/20   "}},
         {"Right Torso slots 9-11: ISAC20 fills 3 of the 10 slots it takes; it is placed as a whole one",
          "Right Arm slots 5-10: ISAC20 fills 6 of the 10 slots it takes; it is placed as a whole one",
          "the weapons block lists 0 Auto Cannon/20 in Right Torso, and the slot lines place 1",
          "the weapons block lists 0 Auto Cannon/20 in Right Arm, and the slot lines place 1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        UnitSheet out;
        ASSERT_TRUE(sheetHolds(c.unit, c.crits, c.reports, &out));
        EXPECT_EQ(out.losses.of(MtfLoss::Placement) + out.losses.of(MtfLoss::Block), static_cast<int>(c.reports.size()));
    }
}

// The bundled unit with slot lines changed: the critical lines they give
// (by their index in the sheet's 78) and the lines of what is lost.
TEST(MtfSheet, SlotLines) {
    const std::string kestrel = readFile(Examples + "/kestrel.mtf");
    // Sheet lines: HD 0-5, CT 6-17, RT 18-29, LT 30-41, RA 42-53, LA 54-65, RL 66-71, LL 72-77.
    const struct {
        const char *from, *to;
        std::vector<std::pair<int, std::string>> crits;  // index, "number text"
        std::vector<std::string> reports;
    } cases[] = {
        // A rear weapon outside the torsos: the file would number it as
        // another location's (its location plus 7), so it is mounted forward.
        {"Medium Laser\nISERMediumLaser\n", "Medium Laser (R)\nISERMediumLaser\n",
         {{58, "5 Medium Laser     "}, {59, "6 ER Medium Laser  "}},
         {"Left Arm slot 5: Medium Laser (R) faces the rear, which the game reads only in a torso; mounted forward"}},
        {"Cockpit\nISSmallLaser\n", "Cockpit\nISSmallLaser (R)\n", {{3, "4 Small Laser      "}},
         {"Head slot 4: ISSmallLaser (R) faces the rear, which the game reads only in a torso; mounted forward"}},
        {"ISSRM6\nISSRM6\n", "ISSRM6 (R)\nISSRM6 (R)\n", {{33, "4 (R) SRM-6            "}}, {}},
        // A run of one-slot items is as many items.
        {"Medium Laser\nISERMediumLaser\n", "ISMediumLaser (armored)\nISMediumLaser (armored)\n",
         {{58, "5 Medium Laser     "}, {59, "6 Medium Laser     "}},
         {"Left Arm slots 5-6: ISMediumLaser (armored) x2: the game has no armored items; each is placed as a plain one",
          "the weapons block lists 1 Medium Laser in Left Arm, and the slot lines place 2",
          "the weapons block lists 1 ER Medium Laser in Left Arm, and the slot lines place 0"}},
        {"Medium Laser\nISERMediumLaser\n", "CLERMediumLaser\nCLERMediumLaser\n", {{58, "5 ER Medium Laser  "}},
         {"Left Arm slots 5-6: CLERMediumLaser x2 is a Clan item on an Inner Sphere unit; it takes the catalogue row of "
          "the same item",
          "the weapons block lists 1 Medium Laser in Left Arm, and the slot lines place 0",
          "the weapons block lists 1 ER Medium Laser in Left Arm, and the slot lines place 2"}},
        // Half a ton of rounds is not the row's ton; cluster rounds are.
        {"IS Ammo SRM-6\n", "IS Machine Gun Ammo - Half\n", {{35, "6 Empty"}},
         {"Left Torso slot 6: IS Machine Gun Ammo - Half is not in the game's catalogue; the slot is left free"}},
        {"IS Ammo SRM-6\n", "IS Ammo SRM-6 Artemis-capable\n", {{35, "6  Ammo SRM-6      "}}, {}},
        {"Medium Laser\nISERMediumLaser\n", "Medium Laser\nCLERMediumLaser\n", {{59, "6 ER Medium Laser  "}},
         {"Left Arm slot 6: CLERMediumLaser is a Clan item on an Inner Sphere unit; it takes the catalogue row of the "
          "same item"}},
        {"ISLargeLaser\nISLargeLaser\n", "ISLargeLaser (armored)\nISLargeLaser (armored)\n",
         {{44, "3 Large Laser      "}, {45, "0 Large Laser      "}},
         {"Right Arm slots 3-4: ISLargeLaser (armored): the game has no armored items; it is placed as a plain one"}},
        {"ISLargeLaser\nISLargeLaser\n", "ISLargeLaser (T)\nISLargeLaser (T)\n", {{44, "3 Large Laser      "}},
         {"Right Arm slots 3-4: ISLargeLaser (T): the game has no turret-mounted items; it is placed as a plain one"}},
        {"LRM 10\nLRM 10\n", "LRM 10\n-Empty-\n", {{21, "4 LRM-10           "}, {22, "5 Empty"}},
         {"Right Torso slot 4: LRM 10 fills 1 of the 2 slots it takes; it is placed as a whole one"}},
        {"LRM 10\nLRM 10\nIS Ammo LRM-10\nIS Ammo LRM-10\n", "LRM 10\nLRM 10\nLRM 10\nLRM 10\n",  // two launchers
         {{21, "4 LRM-10           "}, {22, "0 LRM-10           "}, {23, "6 LRM-10           "}, {24, "0 LRM-10           "}},
         {"the weapons block lists 1 LRM-10 in Right Torso, and the slot lines place 2"}},
        // Names alike in all but their first letter are two items, each
        // once looked up.
        {"LRM 10\nLRM 10\nIS Ammo LRM-10\nIS Ammo LRM-10\n", "LRM 10\nLRM 10\nMRM 10\nMRM 10\n",
         {{21, "4 LRM-10           "}, {22, "0 LRM-10           "}, {23, "6 MRM-10           "}, {24, "0 MRM-10           "}},
         {"the weapons block lists 0 MRM-10 in Right Torso, and the slot lines place 1"}},
        {"Sensors\nLife Support\n-Empty-\n", "Sensors\nLife Support\nISCASE\n", {{5, "6 Life Support"}},
         {"Head slot 7: ISCASE stands past the 6 slots of the location; it is left out"}},
        {"Hip\nUpper Leg Actuator\nLower Leg Actuator\nFoot Actuator\nFerro-Fibrous\n",
         "Hip\nUpper Leg Actuator\nLower Leg Actuator\nFoot Actuator\nISAngelECMSuite\n",
         {{76, "5 Empty"}}, {"Left Leg slot 5: ISAngelECMSuite is not in the game's catalogue; the slot is left free"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.to);
        std::string file = kestrel;
        ASSERT_NE(file.find(c.from), std::string::npos);
        file.replace(file.find(c.from), strlen(c.from), c.to);
        UnitSheet out;
        EXPECT_TRUE(sheetHolds(file, c.crits, c.reports, &out));
    }
}

// Every cut of the bundled unit, at every byte: refused with its line, or
// the whole unit's sheet, or a report line the whole unit does not have. A
// cut download never passes for a unit.
TEST(MtfReader, EveryCutIsRefusedOrReported) {
    const std::string kestrel = readFile(Examples + "/kestrel.mtf");
    std::string whole;
    std::vector<std::string> wholeReports;
    MtfError error{};
    ASSERT_EQ(mtfSheet(kestrel.data(), kestrel.size(), &whole, &wholeReports, &error), 0);
    int refused = 0, same = 0;
    for (size_t cut = 0; cut < kestrel.size(); ++cut) {
        std::string sheet;
        std::vector<std::string> reports;
        UnitLosses losses;
        if (mtfSheet(kestrel.data(), cut, &sheet, &reports, &error, &losses) != 0) {
            ++refused;
            EXPECT_GT(error.line, 0) << cut;
            continue;
        }
        if (sheet == whole) {
            ++same;
            continue;
        }
        bool said = false;
        for (const std::string &r : reports)
            said |= std::find(wholeReports.begin(), wholeReports.end(), r) == wholeReports.end();
        EXPECT_TRUE(said) << "a cut after " << cut << " bytes changes the sheet without a word";
        EXPECT_TRUE(losses.any()) << cut;
    }
    // The cuts inside the description after the sections leave the unit whole.
    EXPECT_GT(same, 0);
    EXPECT_GT(refused, static_cast<int>(kestrel.size()) / 2);
    // A leg of six lines last, its last line an item without a line end: a
    // cut there may have made another name of it, and is said.
    std::string leg = kestrel.substr(0, kestrel.find("\noverview:"));
    size_t at = leg.find("Right Leg:");
    for (int line = 0; line < 6; ++line) at = leg.find('\n', at) + 1;
    leg.resize(at);
    leg += "Medium Laser (R)";
    for (size_t cut : {leg.size(), leg.size() - 2}) {
        std::string sheet;
        std::vector<std::string> reports;
        ASSERT_EQ(mtfSheet(leg.data(), cut, &sheet, &reports, &error), 0) << error.why;
        int said = 0;
        for (const std::string &r : reports)
            said += r.rfind("Right Leg slot 6: the file ends in or right after this line, without a line end: "
                            "'Medium Laser", 0) == 0;
        EXPECT_EQ(said, 1) << cut;
    }
}

// A download cut right after the header of its last section, as the
// programs take it: refused, and a good mech file stays as it was.
TEST(MtfBatch, ACutUnitReplacesNoMechFile) {
    ScratchDir dir;
    const std::string kestrel = readFile(Examples + "/kestrel.mtf");
    size_t at = 0;
    for (int line = 0; line < 140; ++line) at = kestrel.find('\n', at) + 1;
    ASSERT_EQ(kestrel.substr(at - 11, 11), "Right Leg:\n");
    writeFile(dir.file("cut.mtf"), kestrel.substr(0, at));
    RunResult r = run(dir, Mtf2mep, "cut.mtf");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "mtf2mep: cut.mtf: line 140: the file ends after 0 of the slot lines of 'Right Leg:' (a section "
                     "holds 12, a head or leg 6 or 12): it is cut short\n");
    const std::string good = readFile(Examples + "/KTR-5S.mec");
    writeFile(dir.file("KTR-5S.mec"), good);
    r = run(dir, MEPBATCH_BINARY, "cut.mtf");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "cut.mtf: failed\nConverted 0 of 1 sheets\nFailed: cut.mtf\n");
    EXPECT_EQ(readFile(dir.file("KTR-5S.mec")), good);
}

// Units with losses count apart in a batch (status 2 when nothing failed);
// --strict writes neither such a unit nor a sheet the converter warns of.
// Clan variants get codes of their own.
TEST(MtfBatch, LossesCountApartAndStrictWritesNone) {
    ScratchDir dir;
    ASSERT_EQ(mkdir(dir.file("in").c_str(), 0777), 0);
    ASSERT_EQ(mkdir(dir.file("out").c_str(), 0777), 0);
    for (const char *name : {"current", "clan", "clan-a"})
        writeFile(dir.file(std::string("in/") + name + ".mtf"), readFile(MtfFixtures + "/" + name + ".mtf"));
    std::string warned = readFile(Examples + "/kestrel.mep");
    ASSERT_NE(warned.find("Medium Laser"), std::string::npos);
    warned.replace(warned.find("Medium Laser"), 12, "Nothing Here");
    writeFile(dir.file("in/warned.mep"), warned);
    RunResult r = run(dir, MEPBATCH_BINARY, "-o out in");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out,
              "in/clan-a.mtf -> out/FrostHare-A.mec: 3 weapons, 76 slots, 0 critical lines not recognised\n"
              "in/clan.mtf -> out/FrostHare-Prime.mec: 2 weapons, 76 slots, 0 critical lines not recognised\n"
              "in/current.mtf -> out/HRL-3C.mec: 4 weapons, 71 slots, 0 critical lines not recognised\n"
              "in/warned.mep -> out/KTR-5S.mec: 6 weapons, 70 slots, 1 critical lines not recognised\n"
              "Converted 4 of 4 sheets, 1 with warnings, 2 with losses\n"
              "Warned: in/warned.mep\n"
              "With losses: in/clan-a.mtf\n"
              "With losses: in/clan.mtf\n");
    for (const char *file : {"FrostHare-A.mec", "FrostHare-Prime.mec", "HRL-3C.mec", "KTR-5S.mec"})
        EXPECT_TRUE(exists(dir.file(std::string("out/") + file))) << file;
    ASSERT_EQ(mkdir(dir.file("strict").c_str(), 0777), 0);
    r = run(dir, MEPBATCH_BINARY, "--strict -o strict in");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "in/clan-a.mtf: failed\n"
              "in/clan.mtf: failed\n"
              "in/current.mtf -> strict/HRL-3C.mec: 4 weapons, 71 slots, 0 critical lines not recognised\n"
              "in/warned.mep: failed\n"
              "Converted 1 of 4 sheets\n"
              "Failed: in/clan-a.mtf\n"
              "Failed: in/clan.mtf\n"
              "Failed: in/warned.mep\n");
    EXPECT_NE(r.err.find("mepbatch: in/clan.mtf: not written: --strict and 6 things that cannot reach the game\n"),
              std::string::npos) << r.err;
    EXPECT_NE(r.err.find("mepbatch: in/warned.mep: not written: --strict and a sheet that may be missing something\n"),
              std::string::npos) << r.err;
    EXPECT_EQ(listDir(dir.file("strict")), std::vector<std::string>{"HRL-3C.mec"});
}

// A chassis of 3 MB is fitted to the name line in one pass: the unit is
// converted well within the tests' one-minute bound, its name cut and said.
// A report that holds a long name is said whole up to the console's limit:
// its start and its reason at the end, each character whole.
TEST(Mtf2mep, AReportWithALongNameKeepsItsReason) {
    ScratchDir dir;
    std::string unit = readFile(Examples + "/kestrel.mtf");
    const std::string name = std::string(390, 'x') + "\xc3\xa9" + std::string(300, 'y');
    const size_t at = unit.find("-Empty-", unit.find("Left Arm:"));
    ASSERT_NE(at, std::string::npos);
    unit.replace(at, strlen("-Empty-"), name);
    writeFile(dir.file("f.mtf"), unit);
    RunResult r = run(dir, Mtf2mep, "f.mtf");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("mtf2mep: f.mtf: Left Arm slot 9: xxx", 0), 0u) << r.err;
    const std::string reason = " is not in the game's catalogue; the slot is left free\n";
    ASSERT_GT(r.err.size(), reason.size());
    EXPECT_EQ(r.err.substr(r.err.size() - reason.size()), reason) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    for (size_t i = 0; i < r.err.size();) {
        unsigned cp = 0;
        const size_t n = utf8Sequence(r.err.data() + i, r.err.size() - i, &cp);
        ASSERT_GT(n, 0u) << "a character cut at byte " << i;
        i += n;
    }
}

TEST(Mtf2mep, AChassisOfThreeMegabytes) {
    ScratchDir dir;
    const std::string kestrel = readFile(Examples + "/kestrel.mtf");
    const std::string chassis(size_t{3} << 20, 'K');
    for (const char *model : {"KTR-5S", "Prime"}) {
        SCOPED_TRACE(model);
        std::string unit = replaceAll(kestrel, "chassis:Kestrel Striker", "chassis:" + chassis);
        unit = replaceAll(unit, "model:KTR-5S", std::string("model:") + model);
        writeFile(dir.file("big.mtf"), unit);
        RunResult r = runIn(dir.path, "timeout 60 '" + Mtf2mep + "' big.mtf");
        EXPECT_EQ(r.status, 2) << r.err;
        const std::string code = model[0] == 'K' ? "KTR-5S" : std::string(28, 'K') + "-Prime";
        const size_t kept = model[0] == 'K' ? 27 : 0;
        EXPECT_EQ(r.err, "mtf2mep: big.mtf: line 1: the name line holds 39 characters; the name keeps " +
                             std::to_string(kept) + " of its " + std::to_string(chassis.size() + (kept ? 0 : 6)) +
                             " and the code is '" + code + "'\n");
        EXPECT_NE(r.out.find("\r\nMech " + code), std::string::npos);
    }
    // A model of 3 MB: the code keeps what the line holds.
    writeFile(dir.file("big.mtf"), replaceAll(kestrel, "model:KTR-5S", "model:" + std::string(size_t{3} << 20, '7')));
    RunResult r = runIn(dir.path, "timeout 60 '" + Mtf2mep + "' big.mtf");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err, "mtf2mep: big.mtf: line 1: the name line holds 39 characters; the name keeps 0 of its 15 and the "
                     "code is '" + std::string(34, '7') + "'\n");
}

// The unit mec2mtf writes has what every published file has: the rules
// level and era of every unit, the block in display names, the fixed
// systems where units have them; tech base 0 comes back as a Clan unit's.
TEST(Mec2mtf, WritesWhatPublishedFilesHave) {
    ScratchDir dir;
    RunResult r = run(dir, Mec2mtf, "'" + Examples + "/KTR-5S.mec'");
    EXPECT_EQ(r.status, 0) << r.err;
    auto section = [](const std::string &unit, const std::string &name) {
        size_t from = unit.find("\n" + name + ":\n");
        if (from == std::string::npos) return std::string();
        from += name.size() + 3;
        return unit.substr(from, unit.find("\n\n", from) + 1 - from);
    };
    const std::string kestrel = readFile(Examples + "/kestrel.mtf");
    EXPECT_NE(r.out.find("TechBase:Inner Sphere\nEra:3055\nSource:mec2mtf\nRules Level:2\n"), std::string::npos);
    EXPECT_NE(r.out.find("Weapons:7\nSmall Laser, Head\nMedium Laser, Center Torso (R)\nLRM 10, Right Torso\n"
                         "SRM 6, Left Torso\nLarge Laser, Right Arm\nMedium Laser, Left Arm\nER Medium Laser, Left Arm\n"),
              std::string::npos) << r.out;
    EXPECT_EQ(section(r.out, "Head"), section(kestrel, "Head"));
    for (const char *name : {"Center Torso", "Left Leg", "Right Leg", "Right Arm"})
        EXPECT_EQ(section(r.out, name), section(kestrel, name)) << name;
    // A mech file of tech base 0, made from a Clan unit.
    writeFile(dir.file("clan.mtf"), readFile(MtfFixtures + "/clan.mtf"));
    writeFile(dir.file("clan.mec"), mechFileOf(run(dir, Mtf2mep, "clan.mtf").out));
    r = run(dir, Mec2mtf, "clan.mec");
    EXPECT_NE(r.out.find("TechBase:Clan\nEra:3050\nSource:mec2mtf\nRules Level:2\n"), std::string::npos) << r.out;
    EXPECT_EQ(section(r.out, "Head"), "Life Support\nSensors\nCockpit\nFerro-Fibrous\nSensors\nLife Support\n"
                                      "-Empty-\n-Empty-\n-Empty-\n-Empty-\n-Empty-\n-Empty-\n");
    writeFile(dir.file("back.mtf"), r.out);
    RunResult back = run(dir, Mtf2mep, "back.mtf");
    EXPECT_NE(back.out.find("\r\nMech FrostHare-Prime Frost Hare Prime\r\n"), std::string::npos) << back.out;
    EXPECT_EQ(mechFileOf(back.out).substr(0, 1), std::string(1, '\0'));  // tech base 0 again
}

}  // namespace
