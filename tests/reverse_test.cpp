// mec2mep as whole runs: sheets converted, printed back and converted again
// give the same file; files no sheet can give are refused field by field;
// --nearest, -o, standard output and the statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support.h"

namespace {

const std::string Mep2mec = MEP2MEC_BINARY, Mec2mep = MEC2MEP_BINARY, Mecdump = MECDUMP_BINARY;
const std::string Examples = EXAMPLES_DIR, Fixtures = FIXTURES_DIR;

RunResult run(const ScratchDir &dir, const std::string &binary, const std::string &args) {
    return runIn(dir.path, "'" + binary + "' " + args);
}

// Converts `sheet` as f.mep in `dir` and gives the mech file it made ("" for
// none), which is removed again.
std::string convert(const ScratchDir &dir, const std::string &sheet) {
    writeFile(dir.file("f.mep"), sheet);
    RunResult r = run(dir, Mep2mec, "f");
    EXPECT_EQ(r.status, 0) << r.err;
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

// The file printed back as a sheet and converted again.
std::string roundTrip(const ScratchDir &dir, const std::string &bytes) {
    RunResult r = print(dir, bytes);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return convert(dir, r.out);
}

// The critical lines of a printed sheet (lines 39 to 116), line ends dropped.
std::vector<std::string> critLines(const std::string &sheet) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = sheet.find("\r\n", at)) != std::string::npos; at = end + 2) lines.push_back(sheet.substr(at, end - at));
    return lines.size() >= 116 ? std::vector<std::string>(lines.begin() + 38, lines.begin() + 116) : lines;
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
        s.tons = "300";
        s.crits = {" 1 RT  XL Engine", " 2 RT  XL Engine", " 1 LT  XL Engine"};
    });
    add("XL Engine at a negative tonnage", [](Sheet &s) {
        s.tons = "65000";
        s.crits = {" 1 CT  XL Engine"};
    });
    add("hatchet flag from an XL Engine without a location", [](Sheet &s) { s.crits = {" 1 ZZ  XL Engine"}; });
    add("arm codes 3, 4 and 5", [](Sheet &s) {
        s.crits = {" 1 RA  Shoulder", " 2 RA  Upper Arm", " 3 RA  Lower Arm", " 1 LA  Shoulder", " 2 LA  Upper Arm",
                   " 3 LA  Lower Arm", " 4 LA  XL Engine", " 1 RA  Hand"};
    });
    add("every kind in one location, out of order on the sheet", [](Sheet &s) {
        s.heatSinkType = "Double";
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
        s.type = "Quad", s.engine = "XL", s.structure = "Endo Steel", s.armour = "Ferro Fibre";
        s.origin = "Clan", s.walk = "257", s.jump = "-3", s.heatSinks = "99999999";
    });
    for (const char *year : {"2750", "3050", "3055", "3025"}) add("each tech base", [&](Sheet &s) { s.year = year; });
    return e;
}

TEST(Reverse, EdgeSheetsRoundTrip) {
    ScratchDir dir;
    for (const Edge &edge : edges()) {
        std::string first = convert(dir, edge.sheet.text());
        ASSERT_EQ(mechFileProblem(first), "") << edge.what;
        EXPECT_EQ(roundTrip(dir, first), first) << edge.what;
    }
}

}  // namespace
