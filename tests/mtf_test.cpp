// MTF unit files: the name table's spellings of the catalogue's items.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "catalogue/mtfnames.h"

namespace {

struct NameCase {
    const char *name;
    bool clanUnit;
    ItemKind kind;  // None: the catalogue holds no such item
    int row;
    int slots;      // slot lines of one item
    MtfTech tech;
    uint8_t suffixes;
};

constexpr ItemKind W = ItemKind::Weapon, A = ItemKind::Ammunition, G = ItemKind::Gear, F = ItemKind::Fixed,
                   N = ItemKind::NullSlot, None = ItemKind::None;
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
    // Trailing blanks and two suffixes.
    {"ISMediumLaser (R)   ", false, W, 2, 1, IS, SuffixRear},
    {"ISERMediumLaser (R) (omnipod)", false, W, 18, 1, IS, SuffixRear | SuffixOmnipod},
    {"Dumper (Rear)", false, None, -1, 1, U, SuffixRear},
    // What the catalogue does not hold: the game knows no such item, or only
    // a different one (half a ton, cluster or Artemis V munitions, Clan-only
    // builds, improved, heavy and light forms).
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
    {"Clan LB 20-X Cluster Ammo", true, None, -1, 1, CL, 0},
    {"IS LB 20-X Cluster Ammo", false, None, -1, 1, IS, 0},
    {"IS LB 10-X Cluster Ammo", false, None, -1, 1, IS, 0},
    {"ISLBXAC10 CL Ammo", false, None, -1, 1, IS, 0},
    {"IS Machine Gun Ammo - Half", false, None, -1, 1, IS, 0},
    {"ISMG Ammo (100)", false, None, -1, 1, IS, 0},
    {"Clan Ammo LRM-15 (Clan) Artemis V-capable", true, None, -1, 1, CL, 0},
    // A Clan prefix on an item that has no Clan build is another item.
    {"CLLargeLaser", true, None, -1, 1, CL, 0},
    {"CLAC10", true, None, -1, 1, CL, 0},
    // Not names at all.
    {"", false, None, -1, 1, U, 0},
    {"   ", false, None, -1, 1, U, 0},
    {"(R)", false, None, -1, 1, U, 0},
};

TEST(MtfNames, SurveyedSpellings) {
    for (const NameCase &c : NameCases) {
        SCOPED_TRACE(std::string("'") + c.name + "'" + (c.clanUnit ? " on a Clan unit" : ""));
        MtfName m = lookUpMtfName(c.name, strlen(c.name), c.clanUnit);
        if (c.kind == ItemKind::None) {
            EXPECT_EQ(m.item, nullptr) << (m.item != nullptr ? m.item->canonical : "");
        } else {
            ASSERT_NE(m.item, nullptr);
            EXPECT_EQ(m.item->kind, c.kind);
            EXPECT_EQ(m.item->row, c.row);
            EXPECT_EQ(m.slots, c.slots);
        }
        EXPECT_EQ(m.tech, c.tech);
        EXPECT_EQ(m.suffixes, c.suffixes);
    }
}

// The name written for each item is read back as that item, with the Inner
// Sphere size, and every spelling of an item is that item's alone.
TEST(MtfNames, CanonicalAndEverySpellingComeBack) {
    for (const MtfItem &item : MtfItems) {
        SCOPED_TRACE(item.canonical);
        MtfName m = lookUpMtfName(item.canonical, strlen(item.canonical), false);
        ASSERT_NE(m.item, nullptr);
        EXPECT_EQ(m.item->kind, item.kind);
        // Every engine slot is "Fusion Engine": where it stands tells the XL Engine.
        EXPECT_EQ(m.item->row, item.kind == ItemKind::Fixed && item.row == ActXLEngine ? 8 : item.row);
        EXPECT_EQ(m.slots, item.isSlots);
        EXPECT_EQ(mtfItemOf(item.kind, item.row, item.isSlots == 3 && item.kind == ItemKind::Gear)->canonical,
                  std::string(item.canonical));
        std::string all = item.spellings;
        for (size_t at = 0; at < all.size();) {
            size_t end = all.find('|', at);
            if (end == std::string::npos) end = all.size();
            std::string spelling = all.substr(at, end - at);
            at = end + 1;
            SCOPED_TRACE(spelling);
            MtfName s = lookUpMtfName(spelling.c_str(), spelling.size(), false);
            EXPECT_EQ(s.item, &item);
        }
    }
}

// Every row of the catalogue that a unit can carry has a name: each weapon,
// each ammunition that feeds one, each equipment, actuator and null row.
TEST(MtfNames, EveryCatalogueRowHasAName) {
    for (int row = 0; row < Weaps; ++row) {
        EXPECT_NE(mtfItemOf(ItemKind::Weapon, row, false), nullptr) << row;
        if (ammoState(row) >= 0) {
            EXPECT_NE(mtfItemOf(ItemKind::Ammunition, row, false), nullptr) << row;
        } else {
            EXPECT_EQ(mtfItemOf(ItemKind::Ammunition, row, false), nullptr) << row;
        }
    }
    for (int row = 0; row < Equips; ++row) EXPECT_NE(mtfItemOf(ItemKind::Gear, row, false), nullptr) << row;
    for (int row = 0; row < Acts; ++row) EXPECT_NE(mtfItemOf(ItemKind::Fixed, row, false), nullptr) << row;
    for (int row = 0; row < Nulls; ++row) EXPECT_NE(mtfItemOf(ItemKind::NullSlot, row, false), nullptr) << row;
    EXPECT_EQ(mtfItemOf(ItemKind::Continuation, 8, false), nullptr);
    EXPECT_EQ(std::string(mtfItemOf(ItemKind::Gear, EquipHeatSink, true)->canonical), "ISDoubleHeatSink");
    EXPECT_EQ(std::string(mtfItemOf(ItemKind::Gear, EquipHeatSink, false)->canonical), "Heat Sink");
}

}  // namespace
