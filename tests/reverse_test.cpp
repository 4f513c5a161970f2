// mec2mep as whole runs: sheets converted, printed back and converted again
// give the same file; files no sheet can give are refused field by field;
// --nearest, -o, standard output and the statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/program.h"
#include "base/text.h"
#include "fuzz/convert.h"
#include "fuzz/nearest.h"
#include "output/mecfile.h"
#include "sheet/layout.h"
#include "support.h"

namespace {

const std::string Mep2mec = MEP2MEC_BINARY, Mec2mep = MEC2MEP_BINARY, Mecdump = MECDUMP_BINARY;
const std::string Examples = EXAMPLES_DIR, Fixtures = FIXTURES_DIR;

RunResult run(const ScratchDir &dir, const std::string &binary, const std::string &args) {
    return runIn(dir.path, "'" + binary + "' " + args);
}

// Converts `sheet` as f.mep in `dir` and gives the mech file it made ("" for
// none), which is removed again. The run ends with `status`; where that is
// -1, the file is written with status 0 or, where the sheet warns, 2.
std::string convert(const ScratchDir &dir, const std::string &sheet, int status = -1) {
    writeFile(dir.file("f.mep"), sheet);
    RunResult r = run(dir, Mep2mec, "f");
    if (status >= 0) {
        EXPECT_EQ(r.status, status) << r.err;
    }
    EXPECT_NE(r.status, 1) << r.err;
    for (const std::string &name : listDir(dir.path)) {
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".mec") != 0 || name == "in.mec") continue;
        std::string bytes = readFile(dir.file(name));
        unlink(dir.file(name).c_str());
        return bytes;
    }
    return "";
}

// mec2mep on the mech file `bytes` (as in.mec).
RunResult print(const ScratchDir &dir, const std::string &bytes, const std::string &options = "") {
    writeFile(dir.file("in.mec"), bytes);
    return run(dir, Mec2mep, options + " in.mec");
}

// The file printed back as a sheet and converted again, with `status`: the
// sheet of a file that a whole sheet gave converts clean, that of a file
// whose sheet had lines not placed places them nowhere again (-1: 0 or 2).
std::string roundTrip(const ScratchDir &dir, const std::string &bytes, int status = 0) {
    RunResult r = print(dir, bytes);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return convert(dir, r.out, status);
}

// The critical lines of a printed sheet (its count is 0), line ends dropped.
std::vector<std::string> critLines(const std::string &sheet) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = sheet.find("\r\n", at)) != std::string::npos; at = end + 2) lines.push_back(sheet.substr(at, end - at));
    const size_t first = static_cast<size_t>(firstCritLine(0)) - 1;
    return lines.size() >= first + CritLines ? std::vector<std::string>(lines.begin() + first, lines.begin() + first + CritLines) : lines;
}

TEST(Reverse, ExampleAndFixturesRoundTrip) {
    ScratchDir dir;
    for (const std::string &sheet : {Examples + "/kestrel.mep", Fixtures + "/typos.mep"}) {
        std::string first = convert(dir, readFile(sheet));
        ASSERT_EQ(mechFileProblem(first), "") << sheet;
        EXPECT_EQ(roundTrip(dir, first), first) << sheet;
    }
    for (const std::string &file : {Examples + "/KTR-5S.mec", Fixtures + "/alpha-minimal.mec", Fixtures + "/alpha-one-weapon.mec"}) {
        std::string bytes = readFile(file);
        EXPECT_EQ(roundTrip(dir, bytes), bytes) << file;
    }
    // The example comes back in the example's own layout.
    RunResult r = print(dir, readFile(Examples + "/KTR-5S.mec"));
    std::vector<std::string> crits = critLines(r.out);
    ASSERT_EQ(crits.size(), 78u);
    EXPECT_EQ(crits[0], " 1 HD  Life Support");
    EXPECT_EQ(crits[16], "11 CT  (R) Medium Laser");
    EXPECT_EQ(crits[22], "   RT  LRM-10");  // the launcher's second slot
    EXPECT_EQ(crits[77], " 6 LL  Empty");
    // Every line of it is one the checker recognises, free slots included.
    writeFile(dir.file("back.mep"), r.out);
    RunResult check = run(dir, MEPCHECK_BINARY, "back");
    EXPECT_EQ(check.status, 0) << check.out;
}

// Sheets that take the converter's rules to their edges; each must come back
// as a sheet that converts to the identical file.
struct Edge {
    const char *what;
    Sheet sheet;
};

std::vector<std::string> repeat(int n, const std::string &line) { return std::vector<std::string>(n, line); }

std::vector<std::string> join(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto &p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::vector<Edge> edges() {
    std::vector<Edge> e;
    auto add = [&](const char *what, auto change) {
        Sheet s;
        change(s);
        e.push_back({what, s});
    };
    add("weapon list interleaving two locations", [](Sheet &s) {
        s.crits = {" 1 RA  Medium Laser", " 1 LA  Small Laser", " 2 RA  PPC", " 2 LA  Flamer", " 3 RA  LRM-5"};
    });
    add("weapon list running backwards over the locations", [](Sheet &s) {
        s.crits = {" 1 LL  SRM-2", " 1 RL  SRM-4", " 1 LA  Flamer", " 1 RA  PPC", " 1 LT  LRM-5", " 1 RT  LRM-10",
                   " 1 CT  Small Laser", " 1 HD  Medium Laser", " 2 LL  SRM-6"};
    });
    add("list locations 6 and 7: leg forward, head rear, rear without a location", [](Sheet &s) {
        s.crits = {" 1 HD  (R) Medium Laser", " 1 LL  Medium Laser", " 1 xx  (R) Pulse Med Las", " 1 RL  Pulse Med Laser",
                   " 2 HD  Medium Laser", " 2 LL  (R) Medium Laser", " 2 RL  (R) Pulse Med Las", " 3 HD  (R) Medium Laser"};
    });
    add("list location 7 taken by the head's rear slot first", [](Sheet &s) {
        s.crits = {" 1 HD  (R) Medium Laser", " 2 HD  Medium Laser", " 1 LL  Medium Laser"};
    });
    add("weapons without a location, forward and rear", [](Sheet &s) {
        s.crits = {" 1 ra  PPC", " 1 RA  PPC", " 1     (R) Flamer           ", " 2 RA  Flamer"};
    });
    add("more than forty weapons and a full location", [](Sheet &s) {
        s.crits = join({repeat(12, " 1 CT  Small Laser"), repeat(13, " 1 RT  Flamer"), repeat(12, " 1 LT  SRM-2"),
                        repeat(8, " 1 RA  PPC"), repeat(3, " 1 HD  Medium Laser")});
    });
    add("CASE beyond a full location and without one", [](Sheet &s) {
        s.crits = join({repeat(12, " 1 LL  Jump Jet"), repeat(3, " 1 LL  CASE"), repeat(12, " 1 RL  Heat Sink"),
                        {" 1 RL  CASE", " 1 --  CASE", " 1 HD  CASE"}});
    });
    add("two CASE in the left leg carry out of the byte", [](Sheet &s) {
        s.crits = {" 1 LL  CASE", " 2 LL  CASE", " 1 HD  Empty"};
    });
    add("CASE only without a location", [](Sheet &s) { s.crits = {" 1 ..  CASE"}; });
    add("XL Engine at 300 tons, and one without a location", [](Sheet &s) {
        s.values[TonsLine] = "300";
        s.crits = {" 1 RT  XL Engine", " 2 RT  XL Engine", " 1 LT  XL Engine"};
    });
    add("XL Engine at a negative tonnage", [](Sheet &s) {
        s.values[TonsLine] = "65000";
        s.crits = {" 1 CT  XL Engine"};
    });
    add("hatchet flag from an XL Engine without a location", [](Sheet &s) { s.crits = {" 1 ZZ  XL Engine"}; });
    add("arm codes 3, 4 and 5", [](Sheet &s) {
        s.crits = {" 1 RA  Shoulder", " 2 RA  Upper Arm", " 3 RA  Lower Arm", " 1 LA  Shoulder", " 2 LA  Upper Arm",
                   " 3 LA  Lower Arm", " 4 LA  XL Engine", " 1 RA  Hand"};
    });
    add("every kind in one location, out of order on the sheet", [](Sheet &s) {
        s.values[HeatSinkTypeLine] = "Double";
        s.crits = {" 1 RT  Empty", " 2 RT   Ammo AC/2", " 3 RT  Heat Sink", " 4 RT  Auto Cannon/2", " 5 RT  Hip",
                   " 6 RT  (C)Auto Cannon/20", " 7 RT  TSM", " 8 RT  Endo Steel       ", " 9 RT   Ammo MG - Full",
                   "10 RT  (R) Pulse Med Las", "11 RT  Artemis IV FCS", "12 RT  Rotary AC/20"};
    });
    add("thirteen entries in a location", [](Sheet &s) {
        s.crits = join({repeat(13, " 1 HD  Empty"), repeat(14, " 0 CT  Gyro")});
    });
    add("all 78 lines register", [](Sheet &s) {
        s.crits = join({repeat(12, " 1 HD  Empty"), repeat(12, " 1 CT  Gyro"), repeat(12, " 1 RT  Heat Sink"),
                        repeat(12, " 1 LT   Ammo SRM-2"), repeat(12, " 1 RA  Flamer"), repeat(12, " 1 LA  Hip"),
                        repeat(6, " 1 RL  Empty")});
    });
    add("a short code whose name starts among the leading characters", [](Sheet &s) {
        s.name = "Mec  AB1 Walker of the Far Hills Range";  // the name repeats the code
    });
    add("a name cut short among the leading characters", [](Sheet &s) { s.name = "Me X  ABC Long Name Here"; });
    add("no code, and no name", [](Sheet &s) { s.name = "Mech "; });
    add("a code alone on the line", [](Sheet &s) { s.name = "Mech LONG-CODE-OF-THIRTY-FOUR-CHARS-X"; });
    add("a name with a byte from 128 on and a blank at its end", [](Sheet &s) { s.name = "Mech B-2 Caf\x82 "; });
    add("armour and structure from 100 on, and below 0", [](Sheet &s) {
        s.locations = {"HD:5        ;7", "LA 7        99", "LT15        12", "LTI5", "CT20        I5", "CT06",
                       "RT15        12", "RT05", "RA10        08", "LL12        12", "RL12"};
    });
    add("header values beyond a byte", [](Sheet &s) {
        s.values[BodyLine] = "Quad", s.values[EngineLine] = "XL", s.values[StructureLine] = "Endo Steel", s.values[ArmourTypeLine] = "Ferro Fibre";
        s.origin = "Clan", s.values[WalkLine] = "257", s.values[JumpLine] = "-3", s.values[HeatSinksLine] = "99999999";
    });
    for (const char *year : {"2750", "3050", "3055", "3025"}) add("each tech base", [&](Sheet &s) { s.year = year; });
    return e;
}

TEST(Reverse, EdgeSheetsRoundTrip) {
    ScratchDir dir;
    for (const Edge &edge : edges()) {
        std::string first = convert(dir, edge.sheet.text());
        ASSERT_EQ(mechFileProblem(first), "") << edge.what;
        EXPECT_EQ(roundTrip(dir, first, -1), first) << edge.what;
    }
}

// A mech file put together field by field; it starts as the worked minimal
// file AB-1.mec (79 bytes), so its type codes stand at 51 to 66 and its slot
// section at 70 + 2W.
struct MecFile {
    std::string name = "Alpha", code = "AB-1";
    int techBase = 1, type = 0, tons = 50, walk = 5, jump = 3, heatSinks = 10, leftArm = 2, rightArm = 2;
    std::vector<int> armour = {9, 20, 15, 15, 10, 10, 12, 12, 6, 5, 5}, structure = {3, 16, 12, 12, 8, 8, 12, 12};
    std::vector<int> types = std::vector<int>(16, 0);
    std::vector<std::vector<int>> weapons;   // {row, location}
    std::vector<std::vector<int>> slots[8];  // {class, row, size, status}
    MecFile() { types[0] = 1; }
    std::string bytes() const {
        std::string b = {0, static_cast<char>(techBase)};
        b += std::string("KOR0.1a") + '\0' + "19A" + name + '\0' + code + '\0';
        for (int v : {type, tons, walk, jump, heatSinks, leftArm, rightArm}) b += static_cast<char>(v);
        for (int v : armour) b += static_cast<char>(v);
        for (int v : structure) b += static_cast<char>(v);
        b += '\x7f';
        for (int v : types) b += static_cast<char>(v);
        b += '\x7f';
        b += static_cast<char>(weapons.size());
        for (auto &w : weapons) b += {static_cast<char>(w[0]), static_cast<char>(w[1])};
        b += '\x7f';
        for (auto &loc : slots) {
            b += static_cast<char>(loc.size());
            for (auto &s : loc) b += {static_cast<char>(s[0]), static_cast<char>(s[1]), static_cast<char>(s[2]), static_cast<char>(s[3])};
        }
        return b + '\x7f';
    }
};

struct Refusal {
    const char *what;
    void (*change)(MecFile &);
    const char *message;  // after "mec2mep: in.mec: "
};

constexpr int RT = 2, RA = 4;

const Refusal Refusals[] = {
    {"gyro type", [](MecFile &f) { f.types[1] = 2; },
     "offset 52: gyro type 2 cannot be expressed on a sheet (a sheet always gives 0)"},
    {"engine type", [](MecFile &f) { f.types[0] = 2; },
     "offset 51: engine type 2 cannot be expressed on a sheet (a sheet gives 0 or 1)"},
    {"hatchet type", [](MecFile &f) { f.types[9] = 2; },
     "offset 60: hatchet type 2 cannot be expressed on a sheet (a sheet gives 0 or 1)"},
    {"body type", [](MecFile &f) { f.type = 2; },
     "offset 24: body type 2 cannot be expressed on a sheet (a sheet gives 0 or 1)"},
    {"arm code against the arm's slots", [](MecFile &f) { f.leftArm = 3; },
     "offset 29: left arm code 3 cannot be expressed on a sheet (the arm's slots give 2)"},
    {"ammunition row of a weapon without any", [](MecFile &f) { f.slots[RT] = {{2, 3, 1, 255}}; },
     "offset 74: ammunition row 3 ('Small Laser') in RT cannot be expressed on a sheet (a line with its text "
     "becomes weapon row 3)"},
    {"continuation row other than 8", [](MecFile &f) { f.slots[RT] = {{6, 0, 1, 0}}; },
     "offset 74: continuation row 0 ('Flamer') in RT cannot be expressed on a sheet (a line with its text becomes "
     "weapon row 0)"},
    {"weapon slot size", [](MecFile &f) { f.weapons = {{2, RT}}, f.slots[RT] = {{1, 2, 2, 0}}; },
     "offset 77: size 2 of the 'Medium Laser' slot in RT cannot be expressed on a sheet (a sheet gives 1)"},
    {"weapon slot status", [](MecFile &f) { f.weapons = {{2, RT}}, f.slots[RT] = {{1, 2, 1, 7}}; },
     "offset 78: status 7 of the 'Medium Laser' slot in RT cannot be expressed on a sheet (a sheet gives 0, or 255 "
     "when rear-mounted)"},
    {"ammunition shots", [](MecFile &f) { f.slots[RT] = {{2, 5, 1, 44}}; },
     "offset 76: status 44 of the ' Ammo AC/2' slot in RT cannot be expressed on a sheet (a sheet gives 45)"},
    {"heat sink size with single heat sinks", [](MecFile &f) { f.slots[RT] = {{3, 0, 3, 0}}; },
     "offset 75: size 3 of the 'Heat Sink' slot in RT cannot be expressed on a sheet (a sheet gives 1)"},
    {"XL Engine size that no tonnage gives", [](MecFile &f) { f.types[9] = 1, f.slots[RT] = {{4, 14, 5, 0}}; },
     "offset 75: size 5 of the 'XL Engine' slot in RT cannot be expressed on a sheet (no tons whose low byte is 50 "
     "give it)"},
    {"XL Engine sizes that only the second slot's tonnage gives",
     [](MecFile &f) { f.types[9] = 1, f.slots[RT] = {{4, 14, 5, 0}, {4, 14, 21, 0}}; },
     "offset 75: size 5 of the 'XL Engine' slot in RT cannot be expressed on a sheet (no tons whose low byte is 50 "
     "give it)"},
    {"weapon slot without a list entry", [](MecFile &f) { f.slots[RT] = {{1, 2, 1, 0}}; },
     "offset 68: weapon count 0 cannot be expressed on a sheet (the 'Medium Laser' slot in RT has no entry in the "
     "list, and its weapon line adds one)"},
    {"list entry without a weapon slot", [](MecFile &f) { f.weapons = {{2, RT}}; },
     "offset 70: weapon list entry 0 ('Medium Laser' at location 2) cannot be expressed on a sheet (RT holds no "
     "further weapon slot for it)"},
    {"slot order", [](MecFile &f) { f.slots[RT] = {{2, 5, 1, 45}, {4, 4, 1, 0}}; },
     "offset 77: the actuator slot after ammunition slots in RT cannot be expressed on a sheet (a location lists "
     "actuators, weapons, ammunition, equipment, empty slots and continuations in this order)"},
    {"arm slots out of order", [](MecFile &f) { f.slots[RA] = {{4, 0, 1, 0}, {4, 1, 1, 0}, {3, 0, 1, 0}, {4, 2, 1, 0}}; },
     "offset 30: right arm code 2 cannot be expressed on a sheet (the arm's slots give 3)\n"
     "mec2mep: in.mec: offset 87: the actuator slot after equipment slots in RA cannot be expressed on a sheet (a "
     "location lists actuators, weapons, ammunition, equipment, empty slots and continuations in this order)"},
    {"hatchet type 0 beside an XL Engine", [](MecFile &f) { f.slots[RT] = {{4, 14, 4, 0}}; },
     "offset 60: hatchet type 0 cannot be expressed on a sheet (an XL Engine slot gives 1)"},
    {"CASE type 0 beside a CASE slot", [](MecFile &f) { f.slots[RT] = {{3, 2, 1, 0}}; },
     "offset 65: CASE type 0 cannot be expressed on a sheet (a CASE slot gives 1)\n"
     "mec2mep: in.mec: offset 66: CASE locations 0 cannot be expressed on a sheet (the CASE slots give 4)"},
    {"CASE locations the slots do not sum to", [](MecFile &f) { f.types[14] = 1, f.types[15] = 5, f.slots[RT] = {{3, 2, 1, 0}}; },
     "offset 66: CASE locations 5 cannot be expressed on a sheet (the CASE slots give 4)"},
    // Each slot whose line the sheet cannot hold is named: the 78th empty line
    // is beyond what a kind registers, and the lines after it beyond the sheet.
    {"more slots than a sheet has lines", [](MecFile &f) { for (auto &loc : f.slots) loc.assign(12, {0, 0, 1, 0}); },
     "offset 70: slots and weapon list entries needing 96 critical lines cannot be expressed on a sheet (a sheet has "
     "78)\n"
     "mec2mep: in.mec: offset 385: the 'Empty' slot in RL cannot be expressed on a sheet (its line is beyond the 77 empty or structural lines a sheet registers)\n"
     "mec2mep: in.mec: offset 389: the 'Empty' slot in RL cannot be expressed on a sheet (its line would be line 79 of the sheet's 78)\n"
     "mec2mep: in.mec: offset 393: the 'Empty' slot in RL cannot be expressed on a sheet (its line would be line 80 of the sheet's 78)\n"
     "mec2mep: in.mec: offset 397: the 'Empty' slot in RL cannot be expressed on a sheet (its line would be line 81 of the sheet's 78)\n"
     "mec2mep: in.mec: offset 401: the 'Empty' slot in RL cannot be expressed on a sheet (its line would be line 82 of the sheet's 78)\n"
     "mec2mep: in.mec: offset 405: the 'Empty' slot in RL cannot be expressed on a sheet (its line would be line 83 of the sheet's 78)\n"
     "mec2mep: in.mec: offset 409: the 'Empty' slot in RL cannot be expressed on a sheet (its line would be line 84 of the sheet's 78)\n"
     "mec2mep: in.mec: offset 414: the 'Empty' slot in LL cannot be expressed on a sheet (its line would be line 85 of the sheet's 78)\n"
     "mec2mep: in.mec: offset 418: the 'Empty' slot in LL cannot be expressed on a sheet (its line would be line 86 of the sheet's 78)\n"
     "mec2mep: in.mec: offset 422: the 'Empty' slot in LL cannot be expressed on a sheet (its line would be line 87 of the sheet's 78)\n"
     "mec2mep: in.mec: offset 426: the 'Empty' slot in LL cannot be expressed on a sheet (its line would be line 88 of the sheet's 78)\n"
     "mec2mep: in.mec: offset 430: the 'Empty' slot in LL cannot be expressed on a sheet (its line would be line 89 of the sheet's 78)\n"
     "mec2mep: in.mec: offset 434: the 'Empty' slot in LL cannot be expressed on a sheet (its line would be line 90 of the sheet's 78)\n"
     "mec2mep: in.mec: offset 438: the 'Empty' slot in LL cannot be expressed on a sheet (its line would be line 91 of the sheet's 78)\n"
     "mec2mep: in.mec: offset 442: the 'Empty' slot in LL cannot be expressed on a sheet (its line would be line 92 of the sheet's 78)\n"
     "mec2mep: in.mec: offset 446: the 'Empty' slot in LL cannot be expressed on a sheet (its line would be line 93 of the sheet's 78)\n"
     "mec2mep: in.mec: offset 450: the 'Empty' slot in LL cannot be expressed on a sheet (its line would be line 94 of the sheet's 78)\n"
     "mec2mep: in.mec: offset 454: the 'Empty' slot in LL cannot be expressed on a sheet (its line would be line 95 of the sheet's 78)\n"
     "mec2mep: in.mec: offset 458: the 'Empty' slot in LL cannot be expressed on a sheet (its line would be line 96 of the sheet's 78)"},
    {"a CASE slot among the slots beyond 78 lines",
     [](MecFile &f) {
         for (int loc = 0; loc < 7; ++loc) f.slots[loc].assign(12, {0, 0, 1, 0});
         f.types[14] = 1, f.types[15] = 128, f.slots[7] = {{3, 2, 1, 0}};
     },
     "offset 65: CASE type 1 cannot be expressed on a sheet (the lines that fit give 0)\n"
     "mec2mep: in.mec: offset 66: CASE locations 128 cannot be expressed on a sheet (the lines that fit give 0)\n"
     "mec2mep: in.mec: offset 70: slots and weapon list entries needing 85 critical lines cannot be expressed on a "
     "sheet (a sheet has 78)\n"
     "mec2mep: in.mec: offset 385: the 'Empty' slot in RL cannot be expressed on a sheet (its line is beyond the 77 "
     "empty or structural lines a sheet registers)\n"
     "mec2mep: in.mec: offset 389: the 'Empty' slot in RL cannot be expressed on a sheet (its line would be line 79 of "
     "the sheet's 78)\n"
     "mec2mep: in.mec: offset 393: the 'Empty' slot in RL cannot be expressed on a sheet (its line would be line 80 of "
     "the sheet's 78)\n"
     "mec2mep: in.mec: offset 397: the 'Empty' slot in RL cannot be expressed on a sheet (its line would be line 81 of "
     "the sheet's 78)\n"
     "mec2mep: in.mec: offset 401: the 'Empty' slot in RL cannot be expressed on a sheet (its line would be line 82 of "
     "the sheet's 78)\n"
     "mec2mep: in.mec: offset 405: the 'Empty' slot in RL cannot be expressed on a sheet (its line would be line 83 of "
     "the sheet's 78)\n"
     "mec2mep: in.mec: offset 409: the 'Empty' slot in RL cannot be expressed on a sheet (its line would be line 84 of "
     "the sheet's 78)\n"
     "mec2mep: in.mec: offset 414: the 'CASE' slot in LL cannot be expressed on a sheet (its line would be line 85 of "
     "the sheet's 78)"},
    {"78 lines of one kind", [](MecFile &f) { for (int loc = 0; loc < 8; ++loc) f.slots[loc].assign(loc < 6 ? 12 : 3, {0, 0, 1, 0}); },
     "offset 70: 78 empty or structural lines cannot be expressed on a sheet (a sheet registers at most 77 of one kind)\n"
     "mec2mep: in.mec: offset 386: the 'Empty' slot in LL cannot be expressed on a sheet (its line is beyond the 77 "
     "empty or structural lines a sheet registers)"},
    {"two blanks in the name", [](MecFile &f) { f.name = "Al  pha"; },
     "offset 15: two blanks in a row in the name cannot be expressed on a sheet (they end the name)"},
    {"carriage return in the name", [](MecFile &f) { f.name = "Al\rpha"; },
     "offset 15: name byte 13 cannot be expressed on a sheet (the sheet reader drops every carriage return)"},
    {"blank in the code", [](MecFile &f) { f.code = "AB 1"; },
     "offset 21: a blank in the code cannot be expressed on a sheet (a blank ends the code)"},
    {"slash in the code", [](MecFile &f) { f.code = "A/B"; },
     "offset 20: '/' in the code cannot be expressed on a sheet (mep2mec refuses a code holding '/')"},
    {"name line too long", [](MecFile &f) { f.name = std::string(30, 'n'); },
     "offset 13: a name of 30 and a code of 4 characters cannot be expressed on a sheet (the name line holds 39)"},
};

TEST(Reverse, FieldsNoSheetGives) {
    ScratchDir dir;
    ASSERT_EQ(MecFile().bytes(), readFile(Fixtures + "/alpha-minimal.mec"));
    for (const Refusal &r : Refusals) {
        MecFile f;
        r.change(f);
        ASSERT_EQ(mechFileProblem(f.bytes()), "") << r.what;
        RunResult got = print(dir, f.bytes());
        EXPECT_EQ(got.status, 1) << r.what;
        EXPECT_EQ(got.out, "") << r.what;
        EXPECT_EQ(got.err, "mec2mep: in.mec: " + std::string(r.message) + "\n") << r.what;
    }
}

const Refusal *refusal(const char *what) {
    for (const Refusal &r : Refusals)
        if (std::string(r.what) == what) return &r;
    return nullptr;
}

TEST(Reverse, NearestSheetDiffersOnlyInTheWarnedFields) {
    ScratchDir dir;
    struct {
        const char *what;
        void (*sheetGives)(MecFile &);  // the refused file as the nearest sheet converts
    } cases[] = {
        {"gyro type", [](MecFile &f) { f.types[1] = 0; }},
        {"weapon slot size", [](MecFile &f) { f.slots[RT][0][2] = 1; }},
        {"ammunition shots", [](MecFile &f) { f.slots[RT][0][3] = 45; }},
        // 306 tons give the second slot's size, and so the first one's.
        {"XL Engine sizes that only the second slot's tonnage gives", [](MecFile &f) { f.slots[RT][0][2] = 21; }},
        // The CASE slot gives its sum with the type; the arm code follows the
        // slots in the order the sheet gives them.
        {"CASE type 0 beside a CASE slot", [](MecFile &f) { f.types[14] = 1, f.types[15] = 4; }},
        {"arm slots out of order",
         [](MecFile &f) { f.rightArm = 3, f.slots[RA] = {{4, 0, 1, 0}, {4, 1, 1, 0}, {4, 2, 1, 0}, {3, 0, 1, 0}}; }},
    };
    for (const auto &c : cases) {
        const Refusal *r = refusal(c.what);
        ASSERT_NE(r, nullptr) << c.what;
        MecFile f;
        r->change(f);
        RunResult got = print(dir, f.bytes(), "--nearest");
        EXPECT_EQ(got.status, 2) << c.what;
        EXPECT_EQ(got.err, "mec2mep: in.mec: " + std::string(r->message) + "\n") << c.what;
        c.sheetGives(f);
        EXPECT_EQ(convert(dir, got.out), f.bytes()) << c.what;
    }
}

// The offsets of mec2mep's reasons on standard error.
std::vector<SheetProblem> reasonsOf(const std::string &err) {
    std::vector<SheetProblem> reasons;
    const std::string mark = ": offset ";
    for (size_t at = 0; (at = err.find(mark, at)) != std::string::npos; at += mark.size())
        reasons.push_back(SheetProblem{std::strtoul(err.c_str() + at + mark.size(), nullptr, 10), {}});
    return reasons;
}

MechFileView viewOf(const std::string &bytes) {
    MechFileView v;
    MechFileError e{};
    EXPECT_EQ(parseMechFile(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), &v, &e), 0) << e.why;
    return v;
}

// Offset of slot j of `loc` in a parsed file.
size_t slotAt(const MechFileView &v, int loc, int j) {
    size_t marker[4];
    sectionMarkers(v, marker);
    size_t at = marker[2] + 1;
    for (int l = 0; l < loc; ++l) at += 1 + SlotEntry * static_cast<size_t>(v.slots[l]);
    return at + 1 + SlotEntry * static_cast<size_t>(j);
}

// The nearest sheet of a refused file converts to one that differs only
// where a reason stands: changed bytes at their offset, a lost entry within
// its bytes, a new one within its list. The list keeps its order, and the
// reasons are all given, however many.
TEST(Reverse, NearestSheetKeepsItsPromise) {
    ScratchDir dir;
    const std::string example = readFile(Examples + "/KTR-5S.mec");
    const MechFileView ex = viewOf(example);
    // The example's first forward and first rear weapon slot.
    size_t forward = 0, rear = 0;
    for (int loc = NumLocations - 1; loc >= 0; --loc)
        for (int j = ex.slots[loc] - 1; j >= 0; --j)
            if (ex.slot[loc][j].Class == ClassWeapon) (ex.slot[loc][j].Status == 255 ? rear : forward) = slotAt(ex, loc, j);
    ASSERT_TRUE(forward > 0 && rear > 0);
    auto with = [](std::string bytes, size_t at, int value) { return bytes.replace(at, 1, 1, static_cast<char>(value)); };
    auto build = [](const std::function<void(MecFile &)> &change) {
        MecFile f;
        change(f);
        return f.bytes();
    };
    struct Case {
        const char *what;
        std::string bytes;
        std::string gives;  // the file the nearest sheet converts to; "" to skip the comparison
        std::vector<size_t> reasons;  // the offsets of the reasons given; empty to skip
    } cases[] = {
        {"a forward weapon slot's status neither 0 nor 255", with(example, forward + 3, 7),
         with(example, forward + 3, 7).replace(forward + 3, 1, 1, '\0'), {forward + 3}},
        {"a rear weapon slot's status neither 0 nor 255", with(example, rear + 3, 1),
         with(example, rear + 3, 1).replace(rear + 3, 1, 1, '\xff'), {rear + 3}},
        {"a weapon slot without its list entry", build([](MecFile &f) { f.slots[RT] = {{1, 2, 1, 0}}; }),
         build([](MecFile &f) { f.weapons = {{2, RT}}, f.slots[RT] = {{1, 2, 1, 0}}; }), {68}},
        {"two weapon slots without their entries",
         build([](MecFile &f) { f.weapons = {{3, RA}}, f.slots[RT] = {{1, 2, 1, 0}}, f.slots[RA] = {{1, 3, 1, 0}, {1, 2, 1, 0}}; }),
         "", {68, 68}},
        {"a list entry without its slot", build([](MecFile &f) { f.weapons = {{2, RT}, {3, RA}}, f.slots[RA] = {{1, 3, 1, 0}}; }),
         build([](MecFile &f) { f.weapons = {{3, RA}}, f.slots[RA] = {{1, 3, 1, 0}}; }), {70}},
        // The line of an entry whose location holds no weapon slot for it
        // stands where the list needs it, in the location whose next weapon
        // slot it takes: only its location byte changes.
        {"a list entry's location without a slot for it",
         build([](MecFile &f) {
             f.weapons = {{3, RA}, {2, LT}, {3, LA}};
             f.slots[RT] = {{1, 2, 1, 0}}, f.slots[RA] = {{1, 3, 1, 0}}, f.slots[LA] = {{1, 3, 1, 0}};
         }),
         build([](MecFile &f) {
             f.weapons = {{3, RA}, {2, RT}, {3, LA}};
             f.slots[RT] = {{1, 2, 1, 0}}, f.slots[RA] = {{1, 3, 1, 0}}, f.slots[LA] = {{1, 3, 1, 0}};
         }),
         {72}},
        // Two entries in the order opposite to their slots': the first one's
        // line cannot come first in its location, so it moves to the end.
        {"a location's list entries against its slots' order",
         build([](MecFile &f) { f.weapons = {{2, RA}, {3, RA}}, f.slots[RA] = {{1, 3, 1, 0}, {1, 2, 1, 0}}; }),
         build([](MecFile &f) { f.weapons = {{3, RA}, {2, RA}}, f.slots[RA] = {{1, 3, 1, 0}, {1, 2, 1, 0}}; }),
         {68, 70}},
        {"more slots than a sheet has lines", build([](MecFile &f) { for (auto &loc : f.slots) loc.assign(12, {0, 0, 1, 0}); }),
         "", {}},
        // 39 name bytes, 96 slots of two reasons each, 18 slots beyond the
        // lines and one beyond the registry, 40 entries with no slot, and the
        // count of lines needed: 291 reasons.
        {"more than 256 reasons",
         build([](MecFile &f) {
             f.name = std::string(39, '\r');
             f.weapons.assign(40, {2, RT});
             for (auto &loc : f.slots) loc.assign(12, {3, 0, 3, 5});
         }),
         "", {}},
        // The CASE and hatchet lines that only set their flags, on the sheet
        // but beyond the 77 lines of their kind that the converter registers:
        // their flags are lost with them.
        {"a CASE line beyond the registry",
         build([](MecFile &f) { f.types[14] = 1, f.types[15] = 156, f.slots[1].assign(12, {3, 2, 1, 0}); }),
         build([](MecFile &f) { f.types[14] = 1, f.types[15] = 154, f.slots[1].assign(12, {3, 2, 1, 0}); }),
         {66, 70}},
        {"an XL Engine line beyond the registry",
         build([](MecFile &f) {
             f.types[9] = 1;
             for (int loc = 0; loc < 7; ++loc) f.slots[loc].assign(loc < 6 ? 12 : 5, {4, 10, 1, 0});
         }),
         build([](MecFile &f) {
             for (int loc = 0; loc < 7; ++loc) f.slots[loc].assign(loc < 6 ? 12 : 5, {4, 10, 1, 0});
         }),
         {60, 70}},
    };
    for (const Case &c : cases) {
        RunResult got = print(dir, c.bytes, "--nearest");
        ASSERT_EQ(got.status, 2) << c.what << "\n" << got.err;
        std::string back = convert(dir, got.out);
        ASSERT_NE(back, "") << c.what;
        std::vector<SheetProblem> reasons = reasonsOf(got.err);
        EXPECT_EQ(std::count(got.err.begin(), got.err.end(), '\n'), static_cast<long>(reasons.size())) << c.what;
        EXPECT_EQ(nearest::unreasoned(viewOf(c.bytes), viewOf(back), reasons), "") << c.what << "\n" << got.err;
        if (!c.gives.empty()) {
            EXPECT_EQ(hexBytes(back.data(), back.size()), hexBytes(c.gives.data(), c.gives.size())) << c.what;
        }
        if (!c.reasons.empty()) {
            std::vector<size_t> offsets;
            for (const SheetProblem &r : reasons) offsets.push_back(r.offset);
            EXPECT_EQ(offsets, c.reasons) << c.what << "\n" << got.err;
        }
        if (std::string(c.what) == "more than 256 reasons") {
            EXPECT_EQ(reasons.size(), 291u) << got.err;
            EXPECT_NE(got.err.find("needing 96 critical lines"), std::string::npos);
        }
    }
}

// Every one-byte change of the example that the sheet cannot give keeps the
// promise, in this process: the nearest sheet converted and compared.
TEST(Reverse, NearestSheetOfEveryOneByteChange) {
    const std::string example = readFile(Examples + "/KTR-5S.mec");
    int nearestSheets = 0;
    for (size_t i = 0; i < example.size(); ++i)
        for (int value : {0, 1, 7, 255, static_cast<unsigned char>(example[i]) + 1}) {
            std::string bytes = example;
            bytes[i] = static_cast<char>(value);
            MechFileView view;
            MechFileError error{};
            if (bytes == example ||
                parseMechFile(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), &view, &error) != 0)
                continue;
            static MechSheet sheet;
            if (sheetFromMechFile(view, &sheet) == 0) continue;
            ++nearestSheets;
            std::string back;
            ASSERT_EQ(fuzz::convertSheet(sheet.sheet, &back), 0) << i << "=" << value;
            EXPECT_EQ(nearest::unreasoned(view, viewOf(back), sheet.problem), "") << "offset " << i << " = " << value;
        }
    consoleOpen(ConsoleMode::Plain);
    EXPECT_GT(nearestSheets, 0);
}

// Every other location byte of every weapon list entry, in files whose
// lists run through several locations, one slot after another and in a full
// list: each nearest sheet keeps the promise, the list's order with it, and
// where the weapon has its slot anywhere every entry keeps its place.
TEST(Reverse, NearestSheetOfEveryWeaponLocation) {
    const std::string corpus = Fixtures + "/../fuzz/mec-corpus/";
    int nearestSheets = 0;
    for (const char *name : {"KTR-5S.mec", "interleaved.mec", "many-weapons.mec", "every-kind.mec"}) {
        const std::string file = readFile(corpus + name);
        const MechFileView ex = viewOf(file);
        const size_t list = layoutOf(ex.nameLen, ex.codeLen, static_cast<size_t>(ex.weapons), 0).weapons;
        for (int e = 0; e < ex.weapons; ++e)
            for (int loc = 0; loc <= 255; loc = loc == MaxWeaponLocation ? 255 : loc + 1) {
                if (loc == ex.weapon[e].loc) continue;
                std::string bytes = file;
                bytes[list + 2 + 2 * static_cast<size_t>(e)] = static_cast<char>(loc);
                const MechFileView view = viewOf(bytes);
                static MechSheet sheet;
                if (sheetFromMechFile(view, &sheet) == 0) continue;
                ++nearestSheets;
                std::string back;
                ASSERT_EQ(fuzz::convertSheet(sheet.sheet, &back), 0) << name << " " << e << "=" << loc;
                const MechFileView got = viewOf(back);
                EXPECT_EQ(nearest::unreasoned(view, got, sheet.problem), "") << name << " entry " << e << " = " << loc;
                bool slotted = false;
                for (int l = 0; l < NumLocations; ++l)
                    for (int j = 0; j < view.slots[l]; ++j)
                        slotted = slotted || (view.slot[l][j].Class == ClassWeapon && view.slot[l][j].Type == view.weapon[e].type);
                if (slotted) {
                    EXPECT_GE(got.weapons, view.weapons) << name << " entry " << e << " = " << loc;
                    for (int i = 0; i < std::min(got.weapons, view.weapons); ++i)
                        EXPECT_EQ(got.weapon[i].type, view.weapon[i].type) << name << " entry " << e << " = " << loc;
                }
            }
    }
    consoleOpen(ConsoleMode::Plain);
    EXPECT_GT(nearestSheets, 0);
}

TEST(Reverse, WeaponOrderAcrossLocations) {
    // The list runs RA, LA, RA, LA: the lines cannot all stand in their own
    // location's block, and the sheet still gives the list in its order.
    ScratchDir dir;
    Sheet sheet;
    sheet.crits = {" 1 RA  Medium Laser", " 1 LA  Small Laser", " 2 RA  PPC", " 2 LA  Flamer"};
    std::string file = convert(dir, sheet.text());
    RunResult r = print(dir, file);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(convert(dir, r.out), file);
    std::vector<std::string> crits = critLines(r.out), weapons;
    for (const std::string &line : crits)
        for (const char *w : {"Medium Laser", "Small Laser", "PPC", "Flamer"})
            if (line.find(w) != std::string::npos && line[1] != ' ') weapons.push_back(line);
    EXPECT_EQ(weapons, (std::vector<std::string>{" 1 RA  Medium Laser", " 1 LA  Small Laser", " 2 RA  PPC", " 2 LA  Flamer"}));
    // The right arm's block (sheet lines 43 to 51 here) keeps its first
    // weapon; the PPC, keeping its location and number, follows the left
    // arm's first weapon with its two further slots.
    EXPECT_EQ(crits[42], " 1 RA  Medium Laser");
    EXPECT_EQ(crits[43], " 5 RA");
    EXPECT_EQ(std::vector<std::string>(crits.begin() + 51, crits.begin() + 56),
              (std::vector<std::string>{" 1 LA  Small Laser", " 2 RA  PPC", "   RA  PPC", "   RA  PPC", " 2 LA  Flamer"}));
}

TEST(Reverse, TextBytesCarriedOver) {
    ScratchDir dir;
    MecFile f;
    f.name = "Caf\x82 Walker";
    f.code = "\xe9-1";
    RunResult r = print(dir, f.bytes());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\r\nMech:\xe9-1 Caf\x82 Walker\r\n"), std::string::npos);
    EXPECT_EQ(convert(dir, r.out), f.bytes());
}

// A received mech file cannot steer the terminal its sheet is shown on: the
// texts are DOS text there, control bytes shown visibly; redirected, the
// sheet holds their bytes unchanged.
TEST(Reverse, ATerminalSeesTheTextsShown) {
    ScratchDir dir;
    MecFile f;
    f.name = "Evil\033]0;pwned\007\x9b" "2J\x82";
    f.code = "\033[2J";
    writeFile(dir.file("in.mec"), f.bytes());
    struct Case {
        const char *charset, *line;
    } cases[] = {
        {"LC_ALL=C.UTF-8", "Mech ^[[2J Evil^[]0;pwned^G\xc2\xa2" "2J\xc3\xa9\r"},
        {"LC_ALL=de_DE.ISO-8859-1", "Mech ^[[2J Evil^[]0;pwned^G\\x9b2J\\x82\r"},
    };
    for (const Case &c : cases) {
        RunResult tty = runIn(dir.path, "script -qefc \"" + std::string(c.charset) + " '" + Mec2mep + "' in.mec\" /dev/null");
        ASSERT_EQ(tty.status, 0) << tty.err;
        EXPECT_NE(tty.out.find(c.line), std::string::npos) << c.charset << "\n" << tty.out.substr(0, 200);
        for (char raw : {'\033', '\007', '\x9b', '\x82'}) EXPECT_EQ(tty.out.find(raw), std::string::npos) << c.charset;
    }
    RunResult piped = print(dir, f.bytes());
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_NE(piped.out.find("\r\nMech \033[2J Evil\033]0;pwned\007\x9b" "2J\x82\r\n"), std::string::npos);
    EXPECT_EQ(convert(dir, piped.out), f.bytes());
}

TEST(Reverse, WholeRuns) {
    ScratchDir dir;
    std::string example = readFile(Examples + "/KTR-5S.mec");
    writeFile(dir.file("KTR-5S.mec"), example);

    RunResult help = run(dir, Mec2mep, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: mec2mep [--nearest] [-o NAME.mep] [--] FILE.mec\n", 0), 0u) << help.out;
    EXPECT_EQ(run(dir, Mec2mep, "--version").out, std::string("mec2mep ") + ProgramVersion + "\n");
    for (const char *args : {"", "-x KTR-5S.mec", "a.mec b.mec", "-o"}) {
        RunResult r = run(dir, Mec2mep, args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_EQ(r.out, "") << args;
        EXPECT_EQ(r.err, "Usage: mec2mep [--nearest] [-o NAME.mep] [--] FILE.mec\n") << args;
    }
    RunResult missing = run(dir, Mec2mep, "Atlas.mec");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "mec2mep: cannot open 'Atlas.mec': No such file or directory\n");

    // A malformed file is refused with mecdump's reason and offset.
    writeFile(dir.file("cut.mec"), example.substr(0, 60));
    RunResult cut = run(dir, Mec2mep, "cut.mec"), dump = run(dir, Mecdump, "cut.mec");
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.out, "");
    ASSERT_EQ(dump.err.rfind("mecdump: ", 0), 0u);
    EXPECT_EQ(cut.err, "mec2mep: " + dump.err.substr(9));

    // Standard output, or -o, which replaces the sheet only once complete.
    RunResult out = run(dir, Mec2mep, "KTR-5S.mec");
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.err, "");
    RunResult written = run(dir, Mec2mep, "-o kestrel.mep KTR-5S.mec");
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(readFile(dir.file("kestrel.mep")), out.out);
    EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"KTR-5S.mec", "cut.mec", "kestrel.mep"}));
    // Nor over the mech file it reads.
    RunResult self = run(dir, Mec2mep, "-o ./KTR-5S.mec KTR-5S.mec");
    EXPECT_EQ(self.status, 1);
    EXPECT_EQ(self.err, "mec2mep: './KTR-5S.mec' is the mech file read; not replaced by its sheet\n");
    EXPECT_EQ(readFile(dir.file("KTR-5S.mec")), example);
    // Nor over a link or a device of that name: -o /dev/stdout must not put
    // a file in the place of the link.
    ASSERT_EQ(symlink("kestrel.mep", dir.file("link.mep").c_str()), 0);
    RunResult link = run(dir, Mec2mep, "-o link.mep KTR-5S.mec");
    EXPECT_EQ(link.status, 1);
    EXPECT_EQ(link.err, "mec2mep: cannot write 'link.mep': not a regular file (leave out -o to print the sheet)\n");
    struct stat st;
    ASSERT_EQ(lstat(dir.file("link.mep").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(mkfifo(dir.file("fifo.mep").c_str(), 0644), 0);
    EXPECT_EQ(run(dir, Mec2mep, "-o fifo.mep KTR-5S.mec").status, 1);
    unlink(dir.file("link.mep").c_str());
    unlink(dir.file("fifo.mep").c_str());
    writeFile(dir.file("-dash.mec"), example);
    EXPECT_EQ(run(dir, Mec2mep, "-- -dash.mec").out, out.out);

    // A refused file writes nothing, not even with -o.
    MecFile gyro;
    gyro.types[1] = 2;
    writeFile(dir.file("gyro.mec"), gyro.bytes());
    EXPECT_EQ(run(dir, Mec2mep, "-o gyro.mep gyro.mec").status, 1);
    EXPECT_FALSE(exists(dir.file("gyro.mep")));
    EXPECT_EQ(run(dir, Mec2mep, "--nearest -o gyro.mep gyro.mec").status, 2);
    EXPECT_TRUE(exists(dir.file("gyro.mep")));

    RunResult full = run(dir, Mec2mep, "KTR-5S.mec >/dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "mec2mep: cannot write standard output: No space left on device\n");
    mkdir(dir.file("locked").c_str(), 0555);
    RunResult locked = runIn(dir.path, unprivileged("'" + Mec2mep + "' -o locked/k.mep KTR-5S.mec"));
    EXPECT_EQ(locked.status, 1);
    EXPECT_EQ(locked.err, "mec2mep: cannot create 'k.mep': Permission denied\n");
    EXPECT_EQ(listDir(dir.file("locked")), std::vector<std::string>{});
}

// The name -o writes may be as long as the folder's file system allows.
TEST(Reverse, OutputNamesAsLongAsTheSystemAllows) {
    ScratchDir dir;
    writeFile(dir.file("KTR-5S.mec"), readFile(Examples + "/KTR-5S.mec"));
    const std::string sheet = run(dir, Mec2mep, "KTR-5S.mec").out;
    for (size_t len : {63, 64, 200, 255}) {
        std::string name = std::string(len - 4, 'n') + ".mep";
        RunResult r = run(dir, Mec2mep, "-o " + name + " KTR-5S.mec");
        EXPECT_EQ(r.status, 0) << len << ": " << r.err;
        EXPECT_EQ(readFile(dir.file(name)), sheet) << len;
        unlink(dir.file(name).c_str());
    }
    std::string tooLong = std::string(252, 'n') + ".mep";
    RunResult r = run(dir, Mec2mep, "-o " + tooLong + " KTR-5S.mec");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "mec2mep: cannot write '" + tooLong + "': File name too long\n");
    EXPECT_EQ(listDir(dir.path), std::vector<std::string>{"KTR-5S.mec"});
}

}  // namespace
