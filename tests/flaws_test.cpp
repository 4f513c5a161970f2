// What looks wrong with a sheet, as whole runs of mep2mec, mepbatch and
// mepcheck: each writes the mech file as before (or, for mepcheck, nothing),
// says the same one warning line and ends with the same status: 2 where the
// file may be missing something.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/console.h"
#include "driver/run.h"
#include "support.h"

namespace {

const std::string Examples = EXAMPLES_DIR, Fixtures = FIXTURES_DIR;

std::string example() { return readFile(Examples + "/kestrel.mep"); }

// The first `n` lines of `text`.
std::string firstLines(const std::string &text, size_t n) {
    size_t end = 0;
    for (size_t i = 0; i < n; ++i) end = text.find('\n', end) + 1;
    return text.substr(0, end);
}

// The example with its line `line` (from 1) replaced.
std::string exampleWithLine(size_t line, const std::string &text) {
    std::string s = example();
    size_t start = 0;
    for (size_t i = 1; i < line; ++i) start = s.find('\n', start) + 1;
    return s.replace(start, s.find('\r', start) - start, text);
}

// The example with a Ctrl-Z put before the first "Medium Laser", which stands on line 57.
std::string exampleCutByCtrlZ() {
    std::string s = example();
    return s.insert(s.find("Medium Laser"), "\x1a");
}

// A PNG's signature and header chunk: its seventh byte is a Ctrl-Z.
const char PngBytes[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0";
const std::string Png(PngBytes, sizeof PngBytes - 1);

// A sheet of critical lines whose location codes are lower case, or beyond a
// location's twelve slots: recognised, but with no place in the record.
Sheet notPlaced() {
    Sheet s;
    s.crits = {" 1 RA  Medium Laser", " 2 ra  Medium Laser", " 3 la  Shoulder"};
    for (int i = 0; i < 13; ++i) s.crits.push_back(" 4 HD  Empty");
    return s;
}

// `text` with its first line, which no program reads, replaced by `title`.
std::string titled(std::string text, const std::string &title) {
    return text.replace(0, text.find_first_of("\r\n"), title);
}

Sheet withName(const std::string &name) {
    Sheet s;
    s.name = name;
    s.crits = {" 1 RA  Medium Laser"};
    return s;
}

// The last line of `text`, without its line feed.
std::string lastLine(const std::string &text) {
    size_t end = text.size() - (!text.empty() && text.back() == '\n' ? 1 : 0);
    size_t start = end == 0 ? std::string::npos : text.rfind('\n', end - 1);
    start = start == std::string::npos ? 0 : start + 1;
    return text.substr(start, end - start);
}

// Whether a run's standard error says `said` as its last line, or nothing at
// all when `said` is empty.
// `foreign`, when given, is the line that follows the warning when the file
// is written: its name is one Windows cannot hold.
std::string stderrProblem(const std::string &program, const std::string &said, const RunResult &r,
                          const char *foreign = nullptr) {
    std::string err = r.err;
    if (foreign != nullptr) {
        const std::string line = program + ": " + foreign + "\n";
        if (err.size() < line.size() || err.compare(err.size() - line.size(), line.size(), line) != 0)
            return program + " says: " + r.err;
        err.resize(err.size() - line.size());
    }
    if (said.empty()) return err.empty() ? "" : program + " says: " + r.err;
    return lastLine(err) == program + ": " + said ? "" : program + " says: " + r.err;
}

TEST(Flaws, OneWarningLineFromEveryProgram) {
    struct Case {
        const char *what;
        std::string sheet;
        const char *file;     // the mech file mep2mec writes
        std::string warning;  // after "PROGRAM: s.mep: ", or "" for none
        int status;           // of every program
        std::vector<const char *> checkSays = {};  // lines of mepcheck's report that tell more
        const char *foreign = nullptr;  // mep2mec's and mepbatch's line after the warning, if any
    } cases[] = {
        {"the example, whole", example(), "KTR-5S.mec", "", 0},
        {"the example with a Ctrl-Z after its end, as DOS ends files", example() + "\x1a", "KTR-5S.mec", "", 0},
        {"cut by size, as a download stopped", example().substr(0, 1200), "KTR-5S.mec",
         "the sheet ends at line 66, after 26 of its 78 critical lines", 2},
        {"cut before its critical lines", firstLines(example(), 30), "KTR-5S.mec",
         "the sheet ends at line 30, before its 78 critical lines", 2},
        {"a Ctrl-Z among its critical lines, the rest after it", exampleCutByCtrlZ(), "KTR-5S.mec",
         "the sheet ends at line 57, after 17 of its 78 critical lines; "
         "a Ctrl-Z on line 57 ends it, and the bytes after it are not read",
         2},
        {"empty", "", ".mec", "the sheet is empty; the code is empty, so the file is the hidden '.mec'", 2},
        // A Ctrl-Z as the last byte of the reader's first buffer: what follows is read to be seen.
        {"a Ctrl-Z ending the first buffer, text after it", std::string(65535, 'x') + "\x1a" + example(), ".mec",
         "the sheet ends at line 1, before its 78 critical lines; a Ctrl-Z on line 1 ends it, and the bytes "
         "after it are not read; the code is empty, so the file is the hidden '.mec'",
         2},
        {"a Ctrl-Z ending the first buffer, NUL bytes after it", std::string(65535, 'x') + "\x1a" + std::string(9, '\0'),
         ".mec",
         "it is not text: NUL bytes follow the Ctrl-Z on line 1; the sheet ends at line 1, before its 78 critical "
         "lines; the code is empty, so the file is the hidden '.mec'",
         2},
        {"only a Ctrl-Z and what follows it", "\x1a" + example(), ".mec",
         "the sheet is empty; a Ctrl-Z on line 1 ends it, and the bytes after it are not read; "
         "the code is empty, so the file is the hidden '.mec'",
         2},
        {"an empty code", exampleWithLine(2, "Mech  Kestrel Striker"), ".mec",
         "the code is empty, so the file is the hidden '.mec'", 2},
        {"a PNG", Png, ".mec",
         "it is not text: NUL bytes follow the Ctrl-Z on line 2; the sheet ends at line 1, before its 78 "
         "critical lines; the code is empty, so the file is the hidden '.mec'",
         2},
        {"NUL bytes in a whole sheet", exampleWithLine(50, std::string(" 9 LA  Ha\0nd", 12)), "KTR-5S.mec",
         "it is not text: line 50 holds a NUL byte", 2},
        {"a mech file under a sheet's name", readFile(Examples + "/KTR-5S.mec"), ".mec",
         "it is a mech file, not a design sheet; the code is empty, so the file is the hidden '.mec'", 2},
        {"lines recognised but not placed", notPlaced().text(), "AB-1.mec",
         "3 critical lines recognised but not placed, at sheet lines 40, 41 and 54", 2,
         {"   54  \"HD\"  \"Empty\"                   empty or structural row 0 (Empty); the location is full: not "
          "placed\n",
          "3 critical lines recognised but not placed, at sheet lines 40 41 54\n"}},
        {"typos: lines not recognised are not warned of", readFile(Fixtures + "/typos.mep"), "TYP-1.mec", "", 2},
        {"two lines", firstLines(example(), 2), "KTR-5S.mec", "the sheet ends at line 2, before its 78 critical lines",
         2},
        // Its critical lines would each be "not placed": one line says what the file is instead.
        {"an MTF unit under a sheet's name", readFile(Examples + "/kestrel.mtf"), ":KTR-5S.mec",
         "it is an MTF unit, not a design sheet: mtf2mep converts it", 2, {},
         "design code ':KTR-5S' holds ':', which no Windows file name may hold; :KTR-5S.mec cannot be copied to "
         "Windows"},
        // A whole sheet is a sheet, whatever its first line says.
        {"a whole sheet titled as an old unit begins", titled(example(), "Version:1.0"), "KTR-5S.mec", "", 0},
        {"a whole sheet titled as a unit begins", titled(example(), "chassis:Kestrel Striker"), "KTR-5S.mec", "", 0},
        {"a sheet titled as a unit begins, lines not placed", titled(notPlaced().text(), "chassis:Alpha"), "AB-1.mec",
         "3 critical lines recognised but not placed, at sheet lines 40, 41 and 54", 2},
        {"a count line cut to its 19 characters loses nothing",
         exampleWithLine(35, "Notes: 2" + std::string(30, ' ') + "x"), "KTR-5S.mec",
         "line 35 is too long; kept the first 19 characters", 0},
        // A line the header's values come from: what its width cuts off is lost, unless it is only blanks.
        {"a name line that loses words to its 39 characters",
         exampleWithLine(2, "Mech KTR-5S Kestrel Striker of the Very Long Name Line"), "KTR-5S.mec",
         "line 2 is too long; kept the first 39 characters", 2},
        {"a tons line whose digits run past its 39 characters", exampleWithLine(12, std::string(38, ' ') + "50"),
         "KTR-5S.mec", "line 12 is too long; kept the first 39 characters", 2},
        {"a location line padded with blanks past its 39 characters",
         exampleWithLine(24, "HD" + std::string(60, ' ')), "KTR-5S.mec",
         "line 24 is too long; kept the first 39 characters", 0},
        {"a code of two characters: the name begins with it", withName("Mech AB Alpha").text(), "AB.mec", "", 0,
         {"line 2: the code \"AB\" has fewer than four characters, so the name read begins with it: \"AB Alpha\"\n"}},
        {"a code of three characters: the name begins with it", withName("Mech ABC Alpha").text(), "ABC.mec", "", 0,
         {"line 2: the code \"ABC\" has fewer than four characters, so the name read begins with it: \"ABC Alpha\"\n"}},
        {"a code of four characters: the name as the line says", withName("Mech ABCD Alpha").text(), "ABCD.mec",
         "", 0},
        {"a short code after leading characters without a blank", withName("Mech:AB Alpha").text(), "AB.mec", "", 0},
    };
    for (const Case &c : cases) {
        ScratchDir dir;
        writeFile(dir.file("s.mep"), c.sheet);
        const std::string said = c.warning.empty() ? "" : "s.mep: " + c.warning;

        RunResult run = runIn(dir.path, std::string("'") + MEP2MEC_BINARY + "' s");
        EXPECT_EQ(run.status, c.status) << c.what;
        EXPECT_EQ(stderrProblem("mep2mec", said, run, c.foreign), "") << c.what;
        const std::string file = readFile(dir.file(c.file));
        EXPECT_EQ(mechFileProblem(file), "") << c.what;
        EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{c.file, "s.mep"})) << c.what;

        // mepbatch writes the same file and says the same, its report line as before.
        ASSERT_EQ(mkdir(dir.file("out").c_str(), 0755), 0);
        RunResult batch = runIn(dir.path, std::string("'") + MEPBATCH_BINARY + "' -o out s.mep");
        EXPECT_EQ(batch.status, c.status) << c.what << batch.err;
        EXPECT_EQ(batch.out.rfind("s.mep -> out/" + std::string(c.file) + ": ", 0), 0u) << c.what << batch.out;
        const std::string summary = c.status == 2 ? "Converted 1 of 1 sheets, 1 with warnings\nWarned: s.mep\n"
                                                  : "Converted 1 of 1 sheets\n";
        EXPECT_EQ(batch.out.substr(batch.out.find('\n') + 1), summary) << c.what;
        EXPECT_EQ(stderrProblem("mepbatch", said, batch, c.foreign), "") << c.what;
        EXPECT_EQ(readFile(dir.file("out/" + std::string(c.file))), file) << c.what;

        RunResult check = runIn(dir.path, std::string("'") + MEPCHECK_BINARY + "' s");
        EXPECT_EQ(check.status, c.status) << c.what << "\n" << check.out;
        EXPECT_EQ(stderrProblem("mepcheck", said, check), "") << c.what;
        for (const char *line : c.checkSays) EXPECT_NE(check.out.find(line), std::string::npos) << c.what << "\n" << check.out;
        // The name is said to begin with the code only where it does.
        bool named = false;
        for (const char *line : c.checkSays) named = named || strstr(line, "fewer than four") != nullptr;
        EXPECT_EQ(check.out.find("fewer than four") != std::string::npos, named) << c.what << "\n" << check.out;
    }
}

// A sheet that cannot be read fails in every program alike: status 1, one
// line, and nothing written.
TEST(Flaws, ASheetThatCannotBeReadFailsEverywhere) {
    ScratchDir dir;
    ASSERT_EQ(mkdir(dir.file("s.mep").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("out").c_str(), 0755), 0);
    for (const std::string &command : {std::string("'") + MEP2MEC_BINARY + "' s",
                                       std::string("'") + MEPBATCH_BINARY + "' -o out s.mep",
                                       std::string("'") + MEPCHECK_BINARY + "' s"}) {
        RunResult r = runIn(dir.path, command);
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << command << "\n" << r.err;
        EXPECT_EQ(listDir(dir.file("out")), std::vector<std::string>{}) << command;
        EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"out", "s.mep"})) << command;
    }
}

// A code that names no file of the output folder: mep2mec and mepbatch write
// nothing, and mepcheck, which reads the sheet as they do, says so alike.
TEST(Flaws, ACodeThatNamesNoFileFailsEverywhere) {
    ScratchDir dir;
    writeFile(dir.file("s.mep"), exampleWithLine(2, "Mech ../KTR Kestrel Striker"));
    ASSERT_EQ(mkdir(dir.file("out").c_str(), 0755), 0);
    for (const char *program : {MEP2MEC_BINARY, MEPBATCH_BINARY, MEPCHECK_BINARY}) {
        const std::string name = strrchr(program, '/') + 1;
        const std::string command =
            std::string("'") + program + "' " + (program == std::string(MEPBATCH_BINARY) ? "-o out s.mep" : "s");
        RunResult r = runIn(dir.path, command);
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_EQ(lastLine(r.err), name + ": design code '../KTR' holds '/'; no file written outside the output directory")
            << name << "\n" << r.err;
        EXPECT_EQ(listDir(dir.file("out")), std::vector<std::string>{}) << name;
        EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"out", "s.mep"})) << name;
    }
}

// The sheet `bytes` read from memory as the page reads it, its lines and
// warnings dropped; gives the run's flaws.
SheetFlaws flawsOf(const std::string &bytes) {
    static Conversion run;
    static MechFile file;
    static const ConsoleSink Drop = {nullptr, nullptr, nullptr};
    consoleCapture(&Drop);
    consoleOpen(ConsoleMode::Captured);
    convertBytes(&run, "s.mep", reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), &file);
    consoleCapture(nullptr);
    consoleOpen(ConsoleMode::Plain);
    return run.flaws;
}

// Lines of `text` that hold a byte or a line end: its line feeds, and a last
// line without one.
long linesHeld(const std::string &text) {
    long n = 0;
    for (char c : text) n += c == '\n';
    return n + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

// Every way the example can end early: cut after each of its bytes, and a
// Ctrl-Z put before each of them, told apart from the whole sheet by where
// the input ends, counted here from the bytes themselves.
TEST(Flaws, EveryCutAndEveryCtrlZOfTheExample) {
    const std::string sheet = example();
    const long lastCrit = 118;  // 78 critical lines from line 41: the example's count line holds 2
    for (size_t len = 0; len <= sheet.size(); ++len) {
        const std::string cut = sheet.substr(0, len);
        const long held = std::min(linesHeld(cut), lastCrit);
        SheetFlaws f = flawsOf(cut);
        ASSERT_EQ(f.lines, held) << len;
        ASSERT_EQ(f.empty, len == 0) << len;
        ASSERT_EQ(f.cut, held < lastCrit) << len;
        ASSERT_EQ(f.ctrlZLine, 0) << len;
        ASSERT_FALSE(f.afterCtrlZ || notText(f)) << len;
        ASSERT_EQ(hasFlaws(f), held < lastCrit || f.emptyCode) << len;

        // A Ctrl-Z at `len` ends the input where the cut did, when the run reads that far.
        const long line = linesHeld(cut + "x");  // the line the Ctrl-Z stands on
        SheetFlaws z = flawsOf(cut + "\x1a" + sheet.substr(len));
        ASSERT_EQ(z.lines, held) << len;
        ASSERT_EQ(z.cut, f.cut) << len;
        ASSERT_EQ(z.ctrlZLine, line <= lastCrit ? line : 0) << len;
        ASSERT_EQ(z.afterCtrlZ, line <= lastCrit && len < sheet.size()) << len;
        ASSERT_FALSE(notText(z)) << len;
    }
}

}  // namespace
