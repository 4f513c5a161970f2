// Hostile sheets as whole runs of the binary: huge lines and skips, stray
// control and high bytes in every field, every truncation of the example,
// and names that must not lead the run astray.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "sheet/layout.h"
#include "support.h"

namespace {

const std::string Binary = MEP2MEC_BINARY;

// Splits a sheet into its lines, line feeds dropped.
std::vector<std::string> linesOf(const std::string &text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t p; (p = text.find('\n', start)) != std::string::npos; start = p + 1)
        lines.push_back(text.substr(start, p - start));
    return lines;
}

std::string join(const std::vector<std::string> &lines) {
    std::string s;
    for (const std::string &l : lines) s += l + "\n";
    return s;
}

// The one mech file the run left in `dir`, removed; "" when there is none.
std::string takeMechFile(const ScratchDir &dir, std::string *name = nullptr) {
    for (const std::string &f : listDir(dir.path)) {
        if (f.size() < 4 || f.compare(f.size() - 4, 4, ".mec") != 0) continue;
        std::string bytes = readFile(dir.file(f));
        unlink(dir.file(f).c_str());
        if (name != nullptr) *name = f;
        return bytes;
    }
    return "";
}

Sheet exampleLike() {
    Sheet sheet;
    sheet.crits = {" 1 LA  Shoulder", " 2 LA  Upper Arm", " 3 LA  Lower Arm", " 4 LA  Hand",
                   " 5 CT  (R) Medium Laser", " 6 RT   Ammo MG - Full", " 7 RT  CASE", " 8 RT  Machine Gun"};
    return sheet;
}

TEST(Hostile, HugeLineAndLongSkip) {
    ScratchDir dir;
    const std::string expected = "0\n" + std::string("5 >(R) Medium Laser<>(R) Flamer           <\r\n");
    Sheet sheet = exampleLike();
    std::vector<std::string> lines = linesOf(sheet.text());
    lines[TitleLine - 1] = std::string(100 << 20, 'x');  // one line of 100 MB where the sheet has an unused line
    lines[firstCritLine(0) + 1] += std::string(1 << 20, 'y');  // a critical line far beyond its 29 characters
    writeFile(dir.file("huge.mep"), join(lines));
    RunResult r = runIn(dir.path, "'" + Binary + "' huge");
    EXPECT_EQ(r.status, 2);  // line 41's text, cut to what fits, is no longer recognised
    EXPECT_EQ(r.out.rfind(expected, 0), 0u);
    EXPECT_EQ(r.err,
              "mep2mec: huge.mep: line 1 is too long; kept the first 159 characters\n"
              "mep2mec: huge.mep: line 41 is too long; kept the first 29 characters\n");
    EXPECT_EQ(mechFileProblem(readFile(dir.file("AB-1.mec"))), "");

    // A count of 1000000 keeps its low 16 bits: 16960 lines are skipped, and
    // the file is the one the sheet gives without them.
    writeFile(dir.file("base.mep"), sheet.text());
    ASSERT_EQ(runQuiet(dir.path, Binary, "base"), 0);
    const std::string base = readFile(dir.file("AB-1.mec"));
    sheet.count = "1000000";
    sheet.counted.assign(16960, " 1 RA  Flamer");
    writeFile(dir.file("skip.mep"), sheet.text());
    RunResult skip = runIn(dir.path, "'" + Binary + "' skip");
    EXPECT_EQ(skip.status, 0);
    EXPECT_EQ(skip.out.rfind("16960\n5 >(R) Medium Laser<", 0), 0u) << skip.out.substr(0, 40);
    EXPECT_EQ(readFile(dir.file("AB-1.mec")), base);
}

// Carriage returns are dropped wherever they stand and however many there are.
TEST(Hostile, RunsOfCarriageReturns) {
    ScratchDir dir;
    const std::string examples = EXAMPLES_DIR;
    const std::string example = readFile(examples + "/kestrel.mep");
    // A first line of 10 MB of carriage returns reads as an empty line.
    writeFile(dir.file("kestrel.mep"), std::string(10 << 20, '\r') + example.substr(example.find('\n')));
    RunResult r = runIn(dir.path, "'" + Binary + "' kestrel");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, readFile(examples + "/kestrel.out"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readFile(dir.file("KTR-5S.mec")), readFile(examples + "/KTR-5S.mec"));

    // A name line longer than its 39 characters, once plain and once with runs
    // of carriage returns of every length around a word, a block and the read
    // buffer between its characters: both keep the same 39 characters.
    const std::string line = "Mech AB-1 Alpha Bravo Charlie Delta Echo Foxtrot";
    const size_t runs[] = {1, 7, 8, 9, 31, 32, 33, 1023, 1024, 1025, 70000};
    std::string interleaved;
    for (size_t i = 0; i < line.size(); ++i) interleaved += std::string(runs[i % 11], '\r') + line[i];
    interleaved += std::string(5000, '\r');
    Sheet sheet = exampleLike();
    sheet.name = line;
    writeFile(dir.file("plain.mep"), sheet.text());
    sheet.name = interleaved;
    writeFile(dir.file("returns.mep"), sheet.text());
    RunResult plain = runIn(dir.path, "'" + Binary + "' plain");
    RunResult returns = runIn(dir.path, "'" + Binary + "' returns");
    EXPECT_EQ(plain.status, 2);  // the name lost what its line cannot hold
    EXPECT_NE(plain.out.find("\nAB-1 Alpha Bravo Charlie Delta Ech\n"), std::string::npos) << plain.out;
    EXPECT_EQ(plain.err, "mep2mec: plain.mep: line 2 is too long; kept the first 39 characters\n");
    EXPECT_EQ(returns.status, 2);
    EXPECT_EQ(returns.out, plain.out);
    EXPECT_EQ(returns.err, "mep2mec: returns.mep: line 2 is too long; kept the first 39 characters\n");
    const std::string file = readFile(dir.file("AB-1.mec"));
    EXPECT_EQ(mechFileProblem(file), "");
    EXPECT_NE(file.find("Alpha Bravo Charlie Delta Ech"), std::string::npos);

    // The same line cut exactly after its 39th character, then only carriage
    // returns: nothing is cut, so nothing is said.
    std::string exactly;
    for (size_t i = 0; i < 39; ++i) exactly += std::string(runs[i % 11], '\r') + line[i];
    sheet.name = exactly + std::string(100000, '\r');
    writeFile(dir.file("exact.mep"), sheet.text());
    RunResult exact = runIn(dir.path, "'" + Binary + "' exact");
    EXPECT_EQ(exact.status, 0);
    EXPECT_EQ(exact.out, plain.out);
    EXPECT_EQ(exact.err, "");
}

TEST(Hostile, StrayBytesInEveryField) {
    const std::string bytesToTry[] = {std::string(1, '\0'), "\x1a", "\x80", "\xb5", "\xff", "\r"};
    Sheet sheet = exampleLike();
    const std::vector<std::string> lines = linesOf(sheet.text());
    // The header and location lines that are read, the count line and the critical lines used.
    std::vector<size_t> fields = {NameLine - 1};
    for (size_t i = OriginLine; i <= HeatSinksLine; ++i) fields.push_back(i - 1);
    for (size_t i = FirstLocationLine; i <= CountLine; ++i) fields.push_back(i - 1);
    for (size_t i = 0; i < sheet.crits.size(); ++i) fields.push_back(static_cast<size_t>(firstCritLine(0)) - 1 + i);
    ScratchDir dir;
    for (size_t field : fields)
        for (const std::string &b : bytesToTry)
            for (size_t at : {size_t{0}, size_t{3}, lines[field].size()}) {
                std::vector<std::string> changed = lines;
                changed[field].insert(std::min(at, changed[field].size()), b);
                writeFile(dir.file("s.mep"), join(changed));
                int status = runQuiet(dir.path, Binary, "s");
                std::string name;
                std::string file = takeMechFile(dir, &name);
                std::string where = "line " + std::to_string(field + 1) + " byte " +
                                    std::to_string(static_cast<unsigned char>(b[0])) + " at " + std::to_string(at);
                // Written every time: clean, or with a warning where a critical line lost its meaning.
                EXPECT_TRUE(status == 0 || status == 2) << where << ": " << status;
                EXPECT_EQ(mechFileProblem(file), "") << where << " in " << name;
                EXPECT_EQ(listDir(dir.path), std::vector<std::string>{"s.mep"}) << where;
            }
}

TEST(Hostile, EveryTruncationOfTheExample) {
    const std::string example = readFile(std::string(EXAMPLES_DIR) + "/kestrel.mep");
    // Where the last critical line begins: the example counts 2 lines after line 35.
    size_t lastCritAt = 0;
    for (int line = 1; line < firstCritLine(2) + 77; ++line) lastCritAt = example.find('\n', lastCritAt) + 1;
    ScratchDir dir;
    for (size_t len = 0; len <= example.size(); ++len) {
        writeFile(dir.file("k.mep"), example.substr(0, len));
        int status = runQuiet(dir.path, Binary, "k");
        std::string name;
        std::string file = takeMechFile(dir, &name);
        // Written every time; a sheet that ends before its last critical line says so in its status.
        if (len < lastCritAt) ASSERT_EQ(status, 2) << len;
        if (len == example.size()) ASSERT_EQ(status, 0);
        ASSERT_NE(status, 1) << len;
        ASSERT_EQ(mechFileProblem(file), "") << len << " " << name;
    }
}

TEST(Hostile, SheetsThatCannotBeRead) {
    ScratchDir dir;
    writeFile(dir.file("locked.mep"), exampleLike().text());
    chmod(dir.file("locked.mep").c_str(), 0);
    RunResult r = runIn(dir.path, unprivileged("'" + Binary + "' locked"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "mep2mec: cannot open 'locked.mep': Permission denied\n");
}

TEST(Hostile, EmptyCodeWritesDotMec) {
    ScratchDir dir;
    Sheet sheet = exampleLike();
    sheet.name = "Mech  Nameless";
    writeFile(dir.file("s.mep"), sheet.text());
    RunResult r = runIn(dir.path, "'" + Binary + "' s");
    EXPECT_EQ(r.status, 2);  // written, under a name no listing shows
    EXPECT_EQ(r.out.find("\n  Nameless\n") != std::string::npos, true) << r.out;
    EXPECT_EQ(mechFileProblem(readFile(dir.file(".mec"))), "");
}

}  // namespace
