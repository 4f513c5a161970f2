// The sheet printer and the reverse run inside the process: descriptions
// printed and read back by the converter's own run, descriptions no sheet
// carries, and a reverse run that leaves the caller's record alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "base/console.h"
#include "driver/reverse.h"
#include "driver/run.h"
#include "record/mech.h"
#include "record/registry.h"
#include "sheet/print.h"
#include "support.h"

namespace {

// Converts `sheet` in this process, console and warnings dropped; the
// record and the lines' outcome are left in `run`.
int convertQuietly(const std::string &sheet, Conversion *run, std::string *mec, std::string *err = nullptr) {
    // One buffer serves every call, so the bytes are copied out below before the next conversion
    // can overwrite them.
    static MechFile file;
    testing::internal::CaptureStderr();
    consoleOpen(ConsoleMode::Silent);
    int status = convertBytes(run, "p.mep", reinterpret_cast<const unsigned char *>(sheet.data()), sheet.size(), &file);
    // Plain mode is restored before anything else runs, so the silence does not reach later tests.
    consoleOpen(ConsoleMode::Plain);
    std::string warnings = testing::internal::GetCapturedStderr();
    if (err != nullptr) *err = warnings;
    // After a failure the result is emptied, since the shared buffer may still hold the file of an
    // earlier call.
    mec->assign(reinterpret_cast<const char *>(file.bytes), status == 0 ? static_cast<size_t>(file.len) : 0);
    return status;
}

// Gives a description that prints as it stands, for the cases to change. Armour runs from 10 to 20
// and structure from 3 to 10, so a value printed at the wrong location shows: LT has 13 in front,
// 6 internal and 20 at the rear.
SheetDescription plain() {
    SheetDescription d;
    d.title = "Printed by a test";
    d.code = "AB-1";
    d.name = "Alpha";
    d.tons = 50, d.walk = 5, d.jump = 3, d.heatSinks = 10;
    for (int i = 0; i < NumArmour; ++i) d.armour[i] = 10 + i;
    for (int i = 0; i < NumLocations; ++i) d.structure[i] = 3 + i;
    return d;
}

// A description's item texts are views: the tests' texts are kept for the
// whole test program.
void addCrit(SheetDescription &d, int loc, int number, const std::string &text) {
    // A deque does not move its elements on push_back, so the views handed out earlier stay valid.
    // In a vector, growth would move the strings and leave views of short texts dangling.
    static std::deque<std::string> kept;
    kept.push_back(text);
    // Nothing here checks for a free place; the largest case adds exactly CritLines entries.
    d.crit[d.crits++] = {loc, number, kept.back()};
}

struct Printable {
    const char *what;
    SheetDescription d;
};

std::vector<Printable> printables() {
    std::vector<Printable> cases;
    // Each case starts from a fresh plain() and applies one change, so a failure points to that
    // change alone.
    auto add = [&](const char *what, auto change) {
        SheetDescription d = plain();
        change(d);
        cases.push_back({what, d});
    };
    add("a plain biped", [](SheetDescription &) {});
    add("every type word, a quad of tech base 3", [](SheetDescription &d) {
        d.techBase = 3, d.quad = true, d.xlEngine = d.doubleHeatSinks = d.endoSteel = d.ferroFibre = true;
    });
    add("tech base 1", [](SheetDescription &d) { d.techBase = 1; });
    add("tech base 2", [](SheetDescription &d) { d.techBase = 2; });
    add("tech base 0 with its own origin and year", [](SheetDescription &d) { d.origin = "Clan", d.year = "3051"; });
    // Year 3051 matches no tech base code for this origin, so the pair can be printed as it is.
    // With 3055 it would mean tech base 3, which the refusal test below expects to be turned down.
    add("tech base 0 with an Inner Sphere year no code has",
        [](SheetDescription &d) { d.origin = "Inner Sphere", d.year = "3051"; });
    // Two characters hold values up to 255 because the tens go into a single character counted on
    // from '0'. So 100 prints as ":0", 199 as "C9", and 255 as "I5", 'I' being '0' + 25.
    add("values of 100 and more in the two-character columns", [](SheetDescription &d) {
        d.armour[HD] = 255, d.armour[CTr] = 100, d.armour[LTr] = 199, d.structure[CT] = 255, d.structure[LL] = 120;
    });
    add("every value 0", [](SheetDescription &d) {
        d.tons = d.walk = d.jump = d.heatSinks = 0;
        for (int &a : d.armour) a = 0;
        for (int &s : d.structure) s = 0;
    });
    // 65535 is the top of the unsigned 16-bit range; 65536 is refused below.
    add("the largest tons and counts", [](SheetDescription &d) { d.tons = d.walk = d.jump = d.heatSinks = 65535; });
    add("a code of one character, led by characters without a blank", [](SheetDescription &d) { d.code = "X"; });
    // With both texts the same, a reader that searched for the code instead of splitting the line
    // could drop or misplace the name.
    add("a name repeating a short code", [](SheetDescription &d) { d.code = "AB", d.name = "AB"; });
    add("no name", [](SheetDescription &d) { d.name = ""; });
    // "Mech AB-1 " takes 10 characters, which leaves 29 for the name. One more makes a line of 40,
    // which is refused below.
    add("a name line of 39 characters", [](SheetDescription &d) { d.name = std::string(39 - 10, 'n'); });
    add("a title of 159 characters", [](SheetDescription &d) { d.title = std::string(159, 't'); });
    // Covers the edges of a critical line: number 0, no location (-1), three digits, an empty
    // text, and a text of exactly CritTextRoom characters.
    add("critical lines of every form", [](SheetDescription &d) {
        addCrit(d, RA, 1, "Medium Laser");
        addCrit(d, RA, 0, "Medium Laser");  // a further slot: registers nothing
        addCrit(d, -1, 1, "CASE");
        addCrit(d, LT, 120, "Heat Sink");
        addCrit(d, CT, 999, "(R) Medium Laser");
        addCrit(d, HD, 2, "");
        addCrit(d, LL, 3, std::string(CritTextRoom, 'z'));
    });
    add("all 78 critical lines", [](SheetDescription &d) {
        for (int i = 0; i < CritLines; ++i) addCrit(d, i % NumLocations, i + 1, i % 2 ? "Small Laser" : "Jump Jet");
    });
    return cases;
}

// Each description is printed, converted and compared field by field, so the printer and the
// reader are checked against each other. What both could get wrong in the same way is left to the
// test of the exact bytes.
TEST(Printer, DescriptionsComeBackThroughTheConverter) {
    for (const Printable &c : printables()) {
        const SheetDescription &d = c.d;
        char why[160] = "";
        EXPECT_FALSE(sheetUnprintable(d, why, sizeof why)) << c.what << ": " << why;
        std::string sheet;
        ASSERT_EQ(printSheet(d, &sheet), 0) << c.what;
        // The same run object is used for all cases, so anything a conversion failed to clear
        // would show up in the next comparison.
        static Conversion run;
        std::string mec, err;
        ASSERT_EQ(convertQuietly(sheet, &run, &mec, &err), 0) << c.what;
        EXPECT_EQ(err.find("too long"), std::string::npos) << c.what << ": " << err;  // no line cut
        EXPECT_EQ(mechFileProblem(mec), "") << c.what;
        EXPECT_EQ(run.mech.Code, d.code) << c.what;
        EXPECT_EQ(run.mech.Name, d.name) << c.what;
        EXPECT_EQ(run.mech.TechBase, d.techBase) << c.what;
        EXPECT_EQ(run.mech.Type, d.quad ? 1 : 0) << c.what;
        // The record keeps these counts in signed 16-bit fields, where 65535 reads back as -1; the
        // cast restores the value.
        EXPECT_EQ(static_cast<uint16_t>(run.mech.Tons), d.tons) << c.what;
        EXPECT_EQ(static_cast<uint16_t>(run.mech.Walk), d.walk) << c.what;
        EXPECT_EQ(static_cast<uint16_t>(run.mech.Jump), d.jump) << c.what;
        EXPECT_EQ(static_cast<uint16_t>(run.mech.HeatSinks), d.heatSinks) << c.what;
        EXPECT_EQ(run.mech.EngineType, d.xlEngine ? 1 : 0) << c.what;
        EXPECT_EQ(run.mech.HeatSinkType, d.doubleHeatSinks ? 1 : 0) << c.what;
        EXPECT_EQ(run.mech.StructType, d.endoSteel ? 1 : 0) << c.what;
        EXPECT_EQ(run.mech.ArmourType, d.ferroFibre ? 1 : 0) << c.what;
        // Only the low byte is compared, so 255 matches whether the record holds it as 255 or as
        // -1.
        for (int i = 0; i < NumArmour; ++i) EXPECT_EQ(run.mech.Armour[i] & 0xFF, d.armour[i]) << c.what << " armour " << i;
        for (int i = 0; i < NumLocations; ++i) EXPECT_EQ(run.mech.Struct[i] & 0xFF, d.structure[i]) << c.what << " structure " << i;
        for (int i = 0; i < CritLines; ++i) {
            const CritLine &line = run.outcome.crits[i];
            // A line that ends at or before the text column has no text. The length is checked
            // first so that the pointer never passes the terminator.
            std::string text = strlen(line.text) > CritTextColumn ? line.text + CritTextColumn : "";
            // Lines past the last printed one must read as a default SheetCrit, so extra or
            // leftover lines fail the test too.
            const SheetCrit want = i < d.crits ? d.crit[i] : SheetCrit{};
            EXPECT_EQ(text, want.text) << c.what << " line " << i;
            EXPECT_EQ(line.what.number, want.number) << c.what << " line " << i;
            EXPECT_EQ(line.what.loc, want.loc) << c.what << " line " << i;
        }
        // The same bytes through a stream.
        FILE *f = tmpfile();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(printSheet(d, f), 0) << c.what;
        // The buffer has room for one byte more than the sheet, so a stream that came out longer
        // is noticed and not cut to a match.
        std::string streamed(sheet.size() + 1, 0);
        rewind(f);
        streamed.resize(fread(&streamed[0], 1, streamed.size(), f));
        fclose(f);
        EXPECT_EQ(streamed, sheet) << c.what;
    }
}

// The converter reads a number or a value leniently, so the lines' exact
// bytes are pinned here: each field at its columns, as the sheets the
// programs print have always had them.
TEST(Printer, EachLineHasItsBytes) {
    SheetDescription d = plain();
    // These values make the two-character columns visible: 100 becomes ":0" and 255 becomes "I5"
    // in the lines expected below.
    d.tons = 65535, d.walk = 0, d.armour[CTr] = 100, d.structure[CT] = 255;
    addCrit(d, RA, 1, "Medium Laser");
    addCrit(d, RA, 0, "Medium Laser");
    addCrit(d, -1, 10, "CASE");
    addCrit(d, LT, 120, "Heat Sink");
    addCrit(d, CT, 999, "(R) Medium Laser");
    addCrit(d, HD, 2, "");
    addCrit(d, LL, 0, "");
    std::string sheet;
    ASSERT_EQ(printSheet(d, &sheet), 0);
    // Most of the texts sought start with a line end, which pins the first column as well. A
    // number takes two columns and a blank, a third digit uses up the blank ("120LT"), and number
    // 0 leaves all three blank. A missing location prints as "--", and without a text the line
    // ends right after the location.
    for (const char *line : {"\r\nMech AB-1 Alpha\r\n", "\r\nInner Sphere\r\nYear: 3025\r\n", "\r\nTons: 65535\r\n",
                             "\r\nWalk: 0\r\nJump: 3\r\nHeat sinks: 10\r\n", "\r\nCT11 armour I5 internal\r\nCT:0 rear\r\n",
                             "\r\nLT13 armour 06 internal\r\nLT20 rear\r\n", "\r\nRL16 armour 09 internal\r\n",
                             "\r\n 1 RA  Medium Laser\r\n   RA  Medium Laser\r\n10 --  CASE\r\n120LT  Heat Sink\r\n"
                             "999CT  (R) Medium Laser\r\n 2 HD\r\n   LL\r\n\r\n"})
        EXPECT_NE(sheet.find(line), std::string::npos) << line;
    const std::string end = "\r\n\r\nEnd of sheet\r\n";
    // Comparing the tail shows that nothing follows the closing line, which a plain search would
    // miss.
    EXPECT_EQ(sheet.substr(sheet.size() - end.size()), end);
    // An item text ends at its first NUL, as a C string does.
    SheetDescription nul = plain();
    // The explicit lengths keep the bytes after the NUL; built from the literal alone, the string
    // would already stop there and the case would test nothing.
    addCrit(nul, RA, 1, std::string("PPC\0 and more", 14));
    addCrit(nul, RA, 2, std::string("\0PPC", 4));
    addCrit(nul, RA, 3, std::string("Medium Laser\0x", 14));  // past the first eight bytes
    ASSERT_EQ(printSheet(nul, &sheet), 0);
    // The second text has bytes but none before its NUL, so its line keeps the two blanks ahead of
    // the text, unlike the empty text of HD above, whose line ends at the location.
    EXPECT_NE(sheet.find("\r\n 1 RA  PPC\r\n 2 RA  \r\n 3 RA  Medium Laser\r\n\r\n"), std::string::npos);
    EXPECT_EQ(sheet.find('\0'), std::string::npos);
}

// Many cases lie one step past a limit that the printable cases reach: a name line of 40, a title
// of 160, 65536 tons, 79 critical lines. Where a text holds several forbidden bytes, the reason
// names the first one: Ctrl-Z before a carriage return gives byte 26.
TEST(Printer, RefusesWhatNoSheetCarries) {
    struct Case {
        const char *what;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*change)(SheetDescription &);
        const char *why;  // a word of the reason
    } cases[] = {
        {"a blank in the code", [](SheetDescription &d) { d.code = "AB 1"; }, "name line"},
        {"two blanks in the name", [](SheetDescription &d) { d.name = "Al  pha"; }, "name line"},
        {"a name line of 40 characters", [](SheetDescription &d) { d.name = std::string(40 - 10, 'n'); }, "name line"},
        {"a carriage return in the name", [](SheetDescription &d) { d.name = "Al\rpha"; }, "byte 13"},
        {"Ctrl-Z in the code", [](SheetDescription &d) { d.code = "A\x1a"; }, "byte 26"},
        {"a line feed in the title", [](SheetDescription &d) { d.title = "a\nb"; }, "byte 10"},
        // Past the first eight bytes, after a tab (below 32 but carried) and after DOS letters.
        {"a carriage return past the title's first eight bytes", [](SheetDescription &d) { d.title = "Title of a\rsheet"; },
         "byte 13"},
        {"a tab, then a line feed a word later, in the title",
         [](SheetDescription &d) { d.title = "ab\tcdefghijklmno\npq"; }, "byte 10"},
        {"DOS letters, then Ctrl-Z, in the title",
         [](SheetDescription &d) { d.title = "\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x1a"; }, "byte 26"},
        {"Ctrl-Z, then a carriage return and a line feed, in the title",
         [](SheetDescription &d) { d.title = std::string("a\x1a\r\nb"); }, "byte 26"},
        {"a carriage return, then a line feed, in an item text", [](SheetDescription &d) { addCrit(d, RA, 1, "P\r\nC"); },
         "byte 13"},
        {"a title of 160 characters", [](SheetDescription &d) { d.title = std::string(160, 't'); }, "title"},
        {"tech base 4", [](SheetDescription &d) { d.techBase = 4; }, "tech base"},
        {"an origin and year that give tech base 3",
         [](SheetDescription &d) { d.origin = "Inner Sphere", d.year = "3055"; }, "tech base other than 0"},
        {"an origin with tech base 1", [](SheetDescription &d) { d.techBase = 1, d.origin = "Clan"; }, "tech base other than 0"},
        {"an origin of 40 characters", [](SheetDescription &d) { d.origin = std::string(40, 'o'); }, "origin or year of 40"},
        {"a line feed in the year", [](SheetDescription &d) { d.year = "30\n51"; }, "byte 10"},
        {"negative tons", [](SheetDescription &d) { d.tons = -1; }, "tons"},
        {"tons over 16 bits", [](SheetDescription &d) { d.tons = 65536; }, "tons"},
        {"walk over 16 bits", [](SheetDescription &d) { d.walk = 70000; }, "walk"},
        {"armour 256", [](SheetDescription &d) { d.armour[RTr] = 256; }, "armour 256 of RTr"},
        {"negative structure", [](SheetDescription &d) { d.structure[LA] = -1; }, "structure -1 of LA"},
        {"79 critical lines", [](SheetDescription &d) { d.crits = CritLines + 1; }, "79 critical lines"},
        {"a location past the last", [](SheetDescription &d) { addCrit(d, NumLocations, 1, "PPC"); }, "location 8"},
        {"an item number of four digits", [](SheetDescription &d) { addCrit(d, RA, 1000, "PPC"); }, "item number"},
        {"an item text longer than a line keeps",
         [](SheetDescription &d) { addCrit(d, RA, 1, std::string(CritTextRoom + 1, 'z')); }, "item text"},
        {"a carriage return in an item text", [](SheetDescription &d) { addCrit(d, RA, 1, "PP\rC"); }, "byte 13"},
    };
    for (const Case &c : cases) {
        SheetDescription d = plain();
        c.change(d);
        char why[160] = "";
        EXPECT_TRUE(sheetUnprintable(d, why, sizeof why)) << c.what;
        // Checking a word of the reason shows that the case was refused for its own fault and not
        // for some other one.
        EXPECT_NE(strstr(why, c.why), nullptr) << c.what << ": " << why;
        // The string starts with content to show that a refusal empties it and does not just leave
        // it untouched.
        std::string sheet = "left over";
        EXPECT_EQ(printSheet(d, &sheet), 1) << c.what;
        EXPECT_EQ(sheet, "") << c.what;
        FILE *f = tmpfile();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(printSheet(d, f), 1) << c.what;
        // A position of 0 means that the description is checked in full before the first byte goes
        // to the stream.
        EXPECT_EQ(ftell(f), 0) << c.what;
        fclose(f);
    }
}

// /dev/full opens normally but fails each write for lack of space. As stdio buffers, that error
// may appear only at a flush, and the result has to include it. It is -1, apart from the 1 of a
// refused description.
TEST(Printer, AStreamThatRefusesTheBytesIsAFailure) {
    FILE *full = fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(printSheet(plain(), full), -1);
    fclose(full);
}

// A front end converts a sheet, asks for the sheet of a mech file, then
// reads the record of its conversion: the record and the registry are as
// the conversion left them, on the first reverse run (which learns the
// catalogue's lines through the classifier) and on later ones.
TEST(Reverse, LeavesTheCallersRecordAlone) {
    static Conversion run;
    std::string converted;
    ASSERT_EQ(convertQuietly(readFile(std::string(EXAMPLES_DIR) + "/kestrel.mep"), &run, &converted), 0);
    // These copies are taken before the reverse run and are compared byte for byte after each
    // call.
    static rMech mech;
    static ItemRegistry registry;
    mech = run.mech;
    registry = run.registry;
    // The registry must hold something, or a reverse run that emptied it could go unnoticed.
    ASSERT_GT(listOf(run.registry, ItemKind::Weapon).count, 0);
    std::string other = readFile(std::string(FIXTURES_DIR) + "/alpha-one-weapon.mec");
    MechFileView view;
    MechFileError error{};
    ASSERT_EQ(parseMechFile(reinterpret_cast<const unsigned char *>(other.data()), other.size(), &view, &error), 0);
    static MechSheet sheet;
    for (int call = 1; call <= 2; ++call) {
        // The second call repeats the comparison because the first one also fills the catalogue's
        // lines, so the two may take different paths.
        ASSERT_EQ(sheetFromMechFile(view, &sheet), 0) << call;
        EXPECT_EQ(memcmp(&run.mech, &mech, sizeof mech), 0) << "the record changed by call " << call;
        EXPECT_EQ(memcmp(&run.registry, &registry, sizeof registry), 0) << "the registry changed by call " << call;
    }
    // And the sheet is the file's, not the converted record's.
    std::string back;
    // This reuses the run and overwrites the record, so it has to come after the comparisons
    // above. Converting the printed sheet must give back the very bytes of the mech file it came
    // from.
    ASSERT_EQ(convertQuietly(sheet.sheet, &run, &back), 0);
    EXPECT_EQ(back, other);
}

}  // namespace
