// Whole runs of the mep2mec binary in scratch directories: the example sheet,
// the console, the exit statuses and how the mech file is put in place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/console.h"
#include "driver/batch.h"
#include "driver/mtf.h"
#include "driver/reverse.h"
#include "driver/run.h"
#include "output/mecfile.h"
#include "sheet/reader.h"
#include "support.h"

namespace {

const std::string Binary = MEP2MEC_BINARY;
const std::string Examples = EXAMPLES_DIR;

// Copies the example sheet into `dir` as kestrel.mep, with CRLF or LF endings.
void putExample(const ScratchDir &dir, bool crlf = true) {
    std::string sheet = readFile(Examples + "/kestrel.mep");
    if (!crlf)
        for (size_t p; (p = sheet.find("\r\n")) != std::string::npos;) sheet.erase(p, 1);
    writeFile(dir.file("kestrel.mep"), sheet);
}

RunResult convert(const ScratchDir &dir, const std::string &args) {
    return runIn(dir.path, "'" + Binary + "' " + args);
}

TEST(Run, ExampleSheet) {
    for (bool crlf : {true, false}) {
        ScratchDir dir;
        putExample(dir, crlf);
        RunResult r = convert(dir, "kestrel");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, readFile(Examples + "/kestrel.out")) << "crlf " << crlf;
        EXPECT_EQ(readFile(dir.file("KTR-5S.mec")), readFile(Examples + "/KTR-5S.mec")) << "crlf " << crlf;
        EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"KTR-5S.mec", "kestrel.mep"}));
    }
}

TEST(Run, UsageAndStatuses) {
    ScratchDir dir;
    for (const char *args : {"", "a b", "'' x"}) {
        RunResult r = convert(dir, args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_EQ(r.out, "Usage: MechName\n") << args;
        EXPECT_NE(r.err.find("mep2mec: "), std::string::npos) << args;
    }
    RunResult missing = convert(dir, "Atlas");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "mep2mec: cannot open 'Atlas.mep': No such file or directory\n");

    mkdir(dir.file("Folder.mep").c_str(), 0755);
    RunResult folder = convert(dir, "Folder");
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.err, "mep2mec: cannot open 'Folder.mep': Is a directory\n");

}

// The argument is used unchanged, ".mep" included: NAME.mep is read. Only
// where that does not exist while NAME is itself a sheet ending in ".mep"
// (in any letter case), as a sheet dropped on the program names it, NAME is
// read; mepcheck reads the same sheet. The file goes to the current folder.
TEST(Run, ASheetNamedWithItsEnding) {
    struct Case {
        const char *arg;
        std::vector<std::string> files;  // in the sheets' folder "in": a file named *.mep.mep gives the code TWICE
        const char *code;                // the file written, or nullptr
        const char *error;
    } cases[] = {
        {"in/kestrel.mep", {"kestrel.mep"}, "KTR-5S", ""},
        {"in/KESTREL.MEP", {"KESTREL.MEP"}, "KTR-5S", ""},
        {"in/kestrel.Mep", {"kestrel.Mep"}, "KTR-5S", ""},
        {"in/kestrel.mep", {"kestrel.mep", "kestrel.mep.mep"}, "TWICE", ""},
        {"in/kestrel", {"kestrel.mep"}, "KTR-5S", ""},
        {"in/kestrel.mep", {}, nullptr, "cannot open 'in/kestrel.mep.mep': No such file or directory"},
        {"in/kestrel.mepx", {"kestrel.mepx"}, nullptr, "cannot open 'in/kestrel.mepx.mep': No such file or directory"},
        {"in/folder.mep", {}, nullptr, "cannot open 'in/folder.mep.mep': No such file or directory"},
    };
    const std::string example = readFile(Examples + "/kestrel.mep");
    std::string twice = example;
    twice.replace(twice.find("KTR-5S"), 6, "TWICE");
    twice.replace(twice.find("CockPit"), 7, "       ");  // a line mepcheck shows otherwise
    for (const Case &c : cases) {
        ScratchDir dir;
        mkdir(dir.file("in").c_str(), 0755);
        mkdir(dir.file("in/folder.mep").c_str(), 0755);
        for (const std::string &f : c.files) writeFile(dir.file("in/" + f), f.size() > 8 && f.find(".mep.mep") != std::string::npos ? twice : example);
        for (const char *prog : {"mep2mec", "mepcheck"}) {
            std::string binary = std::string(prog) == "mep2mec" ? Binary : MEPCHECK_BINARY;
            RunResult r = runIn(dir.path, "'" + binary + "' " + c.arg);
            std::string what = std::string(prog) + " " + c.arg;
            if (c.code == nullptr) {
                EXPECT_EQ(r.status, 1) << what;
                EXPECT_EQ(r.err, std::string(prog) + ": " + c.error + "\n") << what;
                continue;
            }
            EXPECT_EQ(r.status, 0) << what << ": " << r.err;
            if (std::string(prog) == "mep2mec") {
                EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{std::string(c.code) + ".mec", "in"})) << what;
            } else {
                writeFile(dir.file("ref.mep"), std::string(c.code) == "TWICE" ? twice : example);
                EXPECT_EQ(r.out, runIn(dir.path, "'" + binary + "' ref").out) << what;
            }
        }
    }
}

// The output of a run up to and including its eight slot counts.
std::string beforeWeaponList(const std::string &out) { return out.substr(0, out.find("0 : T ")); }

TEST(Run, UnwritableDirectory) {
    ScratchDir dir;
    putExample(dir);
    chmod(dir.path.c_str(), 0555);  // no one but root may create files here
    RunResult r = runIn(dir.path, unprivileged("'" + Binary + "' kestrel"));
    chmod(dir.path.c_str(), 0755);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "mep2mec: cannot create 'KTR-5S.mec': Permission denied\n");
    EXPECT_EQ(r.out, beforeWeaponList(readFile(Examples + "/kestrel.out")));
    EXPECT_EQ(listDir(dir.path), std::vector<std::string>{"kestrel.mep"});
}

TEST(Run, ReadOnlySheetConverts) {
    ScratchDir dir;
    putExample(dir);
    chmod(dir.file("kestrel.mep").c_str(), 0444);
    RunResult r = runIn(dir.path, unprivileged("'" + Binary + "' kestrel"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("KTR-5S.mec")), readFile(Examples + "/KTR-5S.mec"));
}

TEST(Run, CodeThatNamesADirectoryIsRefused) {
    ScratchDir dir;
    Sheet sheet;
    sheet.name = "Mech ../evil Escape Artist";
    sheet.crits = {" 1 RA  Medium Laser"};
    writeFile(dir.file("evil.mep"), sheet.text());
    RunResult r = convert(dir, "evil");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "0\n../evil Escape Artist\n1>0\n>0\n>0\n>0\n>1\n>0\n>0\n>0\n");
    EXPECT_NE(r.err.find("'../evil' holds '/'"), std::string::npos) << r.err;
    EXPECT_EQ(listDir(dir.path), std::vector<std::string>{"evil.mep"});
    EXPECT_FALSE(exists(dir.path + "/../evil.mec"));
}

// A code that names a file here but none on Windows (a device, a character
// Windows refuses, a trailing dot) is written as ever, with one line saying
// the file cannot be copied to Windows; nothing is lost, so the status stays
// 0. mepbatch says the same. Codes that merely look like those give no line.
TEST(Run, CodeWindowsCannotHoldIsWrittenWithAWarning) {
    struct Case {
        const char *code, *fault;  // fault nullptr: no warning
    } cases[] = {
        {"CON", "names the Windows device CON"},
        {"com1", "names the Windows device COM1"},
        {"Nul.x", "names the Windows device NUL"},
        {"COM\xfd", "names the Windows device COM\xfd"},
        {"A:B", "holds ':', which no Windows file name may hold"},
        {"A\\B", "holds '\\', which no Windows file name may hold"},
        {"A*B", "holds '*', which no Windows file name may hold"},
        {"A|B", "holds '|', which no Windows file name may hold"},
        {"AB.", "ends in a dot, which Windows drops from a name"},
        {"CONSOLE", nullptr},
        {"COM0", nullptr},
        {"A.B", nullptr},
    };
    for (const Case &c : cases) {
        ScratchDir dir;
        Sheet sheet;
        sheet.name = std::string("Mech ") + c.code + " Far Traveller";
        writeFile(dir.file("s.mep"), sheet.text());
        std::string warning = c.fault == nullptr ? "" : std::string("design code '") + c.code + "' " + c.fault + "; " +
                                                            c.code + ".mec cannot be copied to Windows\n";
        RunResult r = convert(dir, "s");
        EXPECT_EQ(r.status, 0) << c.code;
        EXPECT_EQ(r.err, warning.empty() ? "" : "mep2mec: " + warning) << c.code;
        EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{std::string(c.code) + ".mec", "s.mep"})) << c.code;
        unlink(dir.file(std::string(c.code) + ".mec").c_str());
        RunResult batch = runIn(dir.path, "'" MEPBATCH_BINARY "' s.mep");
        EXPECT_EQ(batch.status, 0) << c.code;
        EXPECT_EQ(batch.err, warning.empty() ? "" : "mepbatch: " + warning) << c.code;
        EXPECT_TRUE(exists(dir.file(std::string(c.code) + ".mec"))) << c.code;
    }
}

TEST(Run, ExistingFileAndLinkAreReplacedWhole) {
    ScratchDir dir;
    putExample(dir);
    writeFile(dir.file("KTR-5S.mec"), std::string(5000, 'x'));
    EXPECT_EQ(convert(dir, "kestrel").status, 0);
    EXPECT_EQ(readFile(dir.file("KTR-5S.mec")), readFile(Examples + "/KTR-5S.mec"));

    unlink(dir.file("KTR-5S.mec").c_str());
    writeFile(dir.file("target"), "keep me");
    ASSERT_EQ(symlink("target", dir.file("KTR-5S.mec").c_str()), 0);
    EXPECT_EQ(convert(dir, "kestrel").status, 0);
    struct stat st;
    ASSERT_EQ(lstat(dir.file("KTR-5S.mec").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(readFile(dir.file("target")), "keep me");
    EXPECT_EQ(readFile(dir.file("KTR-5S.mec")), readFile(Examples + "/KTR-5S.mec"));
}

TEST(Run, FailedReplaceKeepsTheWeaponLinesAndLeavesNoTemporary) {
    ScratchDir dir;
    putExample(dir);
    mkdir(dir.file("KTR-5S.mec").c_str(), 0755);
    RunResult r = convert(dir, "kestrel");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, readFile(Examples + "/kestrel.out"));
    EXPECT_EQ(r.err, "mep2mec: cannot replace 'KTR-5S.mec': Is a directory\n");
    EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"KTR-5S.mec", "kestrel.mep"}));
}

TEST(Run, FilePermissionsFollowTheUmask) {
    for (auto [mask, mode] : {std::pair{"022", 0644}, std::pair{"077", 0600}, std::pair{"002", 0664}}) {
        ScratchDir dir;
        putExample(dir);
        EXPECT_EQ(runIn(dir.path, std::string("umask ") + mask + "; '" + Binary + "' kestrel").status, 0);
        struct stat st;
        ASSERT_EQ(stat(dir.file("KTR-5S.mec").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, static_cast<unsigned>(mode)) << mask;
    }
}

TEST(Run, SheetLayout) {
    struct Case {
        std::string count;
        int skipped;
        std::string printed;
    } cases[] = {{"0", 0, "0"}, {"none", 0, "0"}, {"3", 3, "3"}, {"-3", 3, "3"} /* the minus sign is passed over */, {"40000", 0, "-25536"}, {"32768", 0, "-32768"},
                 {"65539", 3, "3"}};
    for (const Case &c : cases) {
        ScratchDir dir;
        Sheet sheet;
        sheet.count = c.count;
        sheet.counted.assign(static_cast<size_t>(c.skipped), " 1 RA  Flamer");  // dropped, never classified
        sheet.crits = {" 1 LA  Shoulder", " 2 LA  Upper Arm", " 3 LA  Lower Arm", " 4 LA  Hand", " 5 LA  PPC"};
        std::string text = sheet.text() + " 1 RA  Flamer\n";  // past the 78th critical line: never read
        writeFile(dir.file("s.mep"), text);
        RunResult r = convert(dir, "s");
        EXPECT_EQ(r.status, 0) << c.count;
        EXPECT_EQ(r.out, c.printed + "\nAB-1 Alpha\n1>0\n>0\n>0\n>0\n>0\n>5\n>0\n>0\n0 : T 4  L 5 \n") << c.count;
    }
}

TEST(Run, ShortSheetConvertsWithEmptyLines) {
    ScratchDir dir;
    writeFile(dir.file("s.mep"), "x\nMech AB-1 Alpha\n");
    RunResult r = convert(dir, "s");
    EXPECT_EQ(r.status, 2);  // written, but the sheet ends before its critical lines
    EXPECT_EQ(r.out, "0\nAB-1 Alpha\n0>0\n>0\n>0\n>0\n>0\n>0\n>0\n>0\n");
    std::string file = readFile(dir.file("AB-1.mec"));
    EXPECT_EQ(file.size(), 70u + 5 + 4);
    EXPECT_EQ(file.substr(24, 5), std::string("\x00\x00\x00\x00\x00", 5));  // type, tons, walk, jump, sinks
}

TEST(Run, RedirectedOutputHasNoEscapesButATerminalGetsColour) {
    ScratchDir dir;
    putExample(dir);
    RunResult piped = convert(dir, "kestrel");
    EXPECT_EQ(piped.out.find('\033'), std::string::npos);

    // script(1) gives the run a pseudo-terminal and copies what it printed.
    RunResult tty = runIn(dir.path, "script -qefc \"'" + Binary + "' kestrel\" /dev/null");
    ASSERT_EQ(tty.status, 0) << tty.err;
    EXPECT_EQ(tty.out.rfind("\033[H\033[2J", 0), 0u) << tty.out.substr(0, 20);
    // The rear search's trace and confirmation lines: attribute 2, green on black.
    EXPECT_NE(tty.out.find("\033[0;32;40m11 >(R) Medium Laser<>(R) Flamer           <\033[0m\r"), std::string::npos);
    EXPECT_NE(tty.out.find("\033[0;32;40m11 >(R) Medium Laser<\033[0m\r"), std::string::npos);
    EXPECT_EQ(readFile(dir.file("KTR-5S.mec")), readFile(Examples + "/KTR-5S.mec"));
}

TEST(Run, AttributesBeyondGreen) {
    ScratchDir dir;
    Sheet sheet;
    sheet.crits = {" 1 CT  (R) Pulse Med Las", " 2 CT  (R) Flamer           "};
    writeFile(dir.file("s.mep"), sheet.text());
    RunResult tty = runIn(dir.path, "script -qefc \"'" + Binary + "' s\" /dev/null");
    // Attribute 22: brown on blue; attribute 0: black on black.
    EXPECT_NE(tty.out.find("\033[0;33;44m1 >(R) Pulse Med Las<\033[0m"), std::string::npos);
    EXPECT_NE(tty.out.find("\033[0;30;40m2 >(R) Flamer           <\033[0m"), std::string::npos);
}

TEST(Run, StandardOutputThatCannotBeWrittenFails) {
    ScratchDir dir;
    putExample(dir);
    RunResult r = runIn(dir.path, "'" + Binary + "' kestrel >/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("mep2mec: cannot write standard output"), std::string::npos) << r.err;
}

}  // namespace

namespace {

// What one conversion gave: status, console text, diagnostics, mech file.
struct Converted {
    int status;
    std::string out, err, file;
};

void collectLine(void *context, int, const char *text, size_t len) {
    static_cast<Converted *>(context)->out.append(text, len);
}
void collectReport(void *context, const PieceLine &line) {
    static_cast<Converted *>(context)->err.append(joinPieces(line)).append("\n");
}

// The sheet `bytes` converted the way mep2mec does it, from a file in a
// scratch folder, with the console redirected as the program's would be.
Converted fromFile(const std::string &bytes) {
    ScratchDir dir;
    writeFile(dir.file("s.mep"), bytes);
    InProcessRun run = convertInside(dir.path, "s", [] { consoleOpen(ConsoleMode::Plain); });
    Converted c = {run.status, run.out, run.err, ""};
    for (const std::string &name : listDir(dir.path))
        if (name != "s.mep") c.file = readFile(dir.file(name));
    return c;
}

// The same sheet converted from memory into memory, lines and diagnostics
// handed to a sink.
Converted fromBytes(const std::string &bytes) {
    Converted c;
    ConsoleSink sink = {collectLine, collectReport, &c};
    consoleCapture(&sink);
    consoleOpen(ConsoleMode::Captured);
    static Conversion run;
    static MechFile file;
    c.status = convertBytes(&run, "s.mep", reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), &file);
    consoleCapture(nullptr);
    consoleOpen(ConsoleMode::Plain);
    if (c.status == 0) c.file.assign(reinterpret_cast<const char *>(file.bytes), static_cast<size_t>(file.len));
    // A file made from a sheet that may be missing something: mep2mec's status 2.
    if (c.status == 0 && mayBeMissing(run.flaws)) c.status = 2;
    return c;
}

// Warnings of every stage: a name line too long, a critical line holding a
// NUL byte, and 41 weapon lines, the last of which is not listed.
Sheet loadedSheetForMemory() {
    Sheet sheet;
    sheet.name = "Mech AB-1 " + std::string(60, 'x');
    sheet.crits.push_back(std::string(" 3 LT  Heat\0Sink", 16));
    const char *locations[] = {"RA", "LA", "RT", "LT", "CT", "RL", "LL", "HD"};
    for (int i = 0; i < 41; ++i) sheet.crits.push_back(" 1 " + std::string(locations[i % 8]) + "  Small Laser");
    sheet.crits.push_back(" 2 CT  (R) Zzz");
    return sheet;
}

TEST(Run, FromMemoryAsFromAFile) {
    Sheet warned = loadedSheetForMemory();
    Sheet refused;
    refused.name = "Mech ../x Escape";
    refused.crits = {" 1 RA  Medium Laser"};
    std::string example = readFile(Examples + "/kestrel.mep");
    struct Case {
        const char *what;
        std::string sheet;
    } cases[] = {
        {"the example", example},
        {"the example with LF line ends", [&] {
             std::string s = example;
             for (size_t p; (p = s.find("\r\n")) != std::string::npos;) s.erase(p, 1);
             return s;
         }()},
        {"the typos fixture", readFile(std::string(FIXTURES_DIR) + "/typos.mep")},
        {"warnings: a long line, a NUL, 41 weapons", warned.text()},
        {"Ctrl-Z ends the input", example.substr(0, 900) + "\x1a" + example.substr(900)},
        {"a refused code", refused.text()},
        {"nothing at all", ""},
    };
    for (const Case &c : cases) {
        Converted file = fromFile(c.sheet), memory = fromBytes(c.sheet);
        EXPECT_EQ(memory.status, file.status) << c.what;
        EXPECT_EQ(memory.out, file.out) << c.what;
        EXPECT_EQ(memory.err, file.err) << c.what;
        EXPECT_EQ(memory.file, file.file) << c.what;
    }
    // The warnings and the refusal are there to be compared.
    std::string err = fromBytes(warned.text()).err;
    EXPECT_NE(err.find("mep2mec: s.mep: line 2 is too long"), std::string::npos) << err;
    EXPECT_NE(err.find("holds a NUL byte"), std::string::npos) << err;
    EXPECT_NE(err.find("more than 40 weapons"), std::string::npos) << err;
    EXPECT_EQ(fromBytes(refused.text()).status, 1);
    EXPECT_EQ(fromBytes(example).file, readFile(Examples + "/KTR-5S.mec"));
    EXPECT_EQ(fromBytes(example).out, readFile(Examples + "/kestrel.out"));
}

// The first lines a sheet opened in `run` gives, then closes it.
std::string firstLines(Conversion *run) {
    std::string lines;
    char line[256];
    for (int i = 0; i < 3; ++i) {
        readString(line, sizeof line, &run->sheet);
        lines += std::string(line) + "\n";
    }
    closeSheet(&run->sheet);
    return lines;
}

// A sheet or a unit a folder listing gave is opened without waiting on it:
// whatever stands there by the time it is opened, anything but a regular
// file is refused at once, with what it is, and never read; a regular file
// reads as the plain open's does.
TEST(Run, AFolderEntryOpensAtOnceOrIsRefused) {
    ScratchDir dir;
    writeFile(dir.file("sheet.mep"), readFile(Examples + "/kestrel.mep"));
    writeFile(dir.file("unit.MTF"), readFile(Examples + "/kestrel.mtf"));
    for (const char *name : {"fifo.mep", "fifo.mtf"}) ASSERT_EQ(mkfifo(dir.file(name).c_str(), 0644), 0);
    for (const char *name : {"null.mep", "null.mtf"}) ASSERT_EQ(symlink("/dev/null", dir.file(name).c_str()), 0);
    for (const char *name : {"sub.mep", "sub.mtf"}) ASSERT_EQ(mkdir(dir.file(name).c_str(), 0755), 0);
    ASSERT_EQ(symlink("missing.mep", dir.file("dangling.mep").c_str()), 0);
    struct Case {
        const char *name, *message;  // message nullptr: it opens
    } cases[] = {
        {"fifo.mep", "cannot read '%s': not a regular file (a FIFO)"},
        {"fifo.mtf", "cannot read '%s': not a regular file (a FIFO)"},
        {"null.mep", "cannot read '%s': not a regular file (a character device)"},
        {"null.mtf", "cannot read '%s': not a regular file (a character device)"},
        {"sub.mep", "cannot read '%s': not a regular file (a folder)"},
        {"sub.mtf", "cannot read '%s': not a regular file (a folder)"},
        {"dangling.mep", "cannot open '%s': No such file or directory"},
        {"sheet.mep", nullptr},
        {"unit.MTF", nullptr},
    };
    static Conversion run;
    std::string unitSheet, plainSheet;
    // An open that waits for a writer of the FIFO ends the test here.
    alarm(20);
    for (const Case &c : cases) {
        std::string path = dir.file(c.name);
        bool unit = isUnitFile(path.c_str());
        testing::internal::CaptureStderr();
        int status = unit ? openUnitEntry(&run, path.c_str(), &unitSheet) : openDesignEntry(&run, path.c_str());
        std::string err = testing::internal::GetCapturedStderr();
        if (c.message == nullptr) {
            ASSERT_EQ(status, 0) << c.name << ": " << err;
            EXPECT_EQ(err, "") << c.name;
            std::string entry = firstLines(&run);
            ASSERT_EQ(unit ? openUnit(&run, path.c_str(), &plainSheet) : openDesign(&run, path.c_str()), 0) << c.name;
            EXPECT_EQ(entry, firstLines(&run)) << c.name;
            EXPECT_NE(entry.find("Kestrel"), std::string::npos) << c.name << ": " << entry;
            continue;
        }
        char message[512];
        snprintf(message, sizeof message, c.message, path.c_str());
        EXPECT_EQ(status, 1) << c.name;
        EXPECT_EQ(err, std::string("mep2mec: ") + message + "\n") << c.name;
    }
    alarm(0);
}

// A line's pieces as "text" and "[name]", to compare in one string.
std::string piecesOf(const PieceLine &line) {
    std::string s;
    for (const LinePiece &p : line) s += p.name ? "[" + p.text + "]" : p.text;
    return s;
}

void collectPieces(void *context, const PieceLine &line) {
    static_cast<std::vector<std::string> *>(context)->push_back(piecesOf(line));
}

// A front end gets the file names of every line apart from its text, so it
// can show names in its own encoding and the file's bytes as DOS text: the
// names here hold what a code or a text could hold too (a quote, a letter
// beyond ASCII, a control byte, the code itself), so none could be told apart
// by matching.
TEST(Run, FileNamesComeApartFromTheText) {
    std::vector<std::string> reports;
    ConsoleSink sink = {nullptr, collectPieces, &reports};
    consoleCapture(&sink);
    consoleOpen(ConsoleMode::Captured);
    const char *savedName = ProgramName;
    ProgramName = "mepbatch";

    Sheet sheet;
    sheet.name = "Mech AB-1 Alp\x82" + std::string(50, 'a');  // cut: a warning naming the sheet
    std::string bytes = sheet.text();
    const char *names[] = {"AB-1 'x'.mep", "\xc3\xa9\x01.mep", "AB-1 'x'.mep"};
    struct RunFile {
        Conversion run;
        MechFile file;
    };
    static RunFile rf;
    Conversion &run = rf.run;
    Batch batch{};
    std::vector<std::string> lines;
    for (const char *name : names) {
        openDesignBytes(&run, name, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
        BatchSheet b = batchConvert(
            &batch, &run, name, 0, {[](void *p) {
                RunFile *r = static_cast<RunFile *>(p);
                return mechFileBytes(&r->run, &r->file);
            },
             nullptr, &rf});
        lines.push_back(piecesOf(batchRecord(&batch, name, b.written, b.result)));
    }
    for (const PieceLine &line : batchSummary(batch)) lines.push_back(piecesOf(line));
    reportOf("cannot read '", FileName{"a\x1b.mep"}, "': ", "Input/output error");
    report("a line that names no file: '%s'", "AB-1 'x'.mep");

    ProgramName = savedName;
    consoleCapture(nullptr);
    consoleOpen(ConsoleMode::Plain);
    const std::string cut = "; kept the first 39 characters";
    EXPECT_EQ(reports, (std::vector<std::string>{
                           "mepbatch: [AB-1 'x'.mep]: line 2 is too long" + cut,
                           "mepbatch: [\xc3\xa9\\x01.mep]: line 2 is too long" + cut,
                           "mepbatch: '[\xc3\xa9\\x01.mep]' gives the code 'AB-1' of '[AB-1 'x'.mep]'; not written over it",
                           "mepbatch: [AB-1 'x'.mep]: line 2 is too long" + cut,
                           "mepbatch: '[AB-1 'x'.mep]' gives the code 'AB-1' of '[AB-1 'x'.mep]'; not written over it",
                           "mepbatch: cannot read '[a\\x1b.mep]': Input/output error",
                           "mepbatch: a line that names no file: 'AB-1 'x'.mep'",
                       }));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "[AB-1 'x'.mep] -> AB-1.mec: 0 weapons, 0 slots, 0 critical lines not recognised",
                         "[\xc3\xa9\\x01.mep]: failed",
                         "[AB-1 'x'.mep]: failed",
                         "Converted 1 of 3 sheets, 1 with warnings",  // its name lost what the line cannot hold
                         "Failed: [\xc3\xa9\\x01.mep]",
                         "Failed: [AB-1 'x'.mep]",
                         "Warned: [AB-1 'x'.mep]",
                     }));
}

// A front end that prints into a sink of its own keeps it, in its mode,
// through the MTF check, whose way back prints nowhere; and the pair that
// diverts the console puts back the mode and the sink both.
TEST(Run, TheMtfCheckLeavesTheCallersSink) {
    struct Got {
        std::string lines, reports;
    } got;
    const ConsoleSink sink = {
        [](void *c, int, const char *text, size_t len) { static_cast<Got *>(c)->lines.append(text, len); },
        [](void *c, const PieceLine &line) { static_cast<Got *>(c)->reports += joinPieces(line) + "\n"; }, &got};
    const std::string mec = readFile(std::string(FIXTURES_DIR) + "/alpha-one-weapon.mec");
    MechFileView view;
    MechFileError error{};
    ASSERT_EQ(parseMechFile(reinterpret_cast<const unsigned char *>(mec.data()), mec.size(), &view, &error), 0);
    const ConsoleState before = consoleDivert(ConsoleMode::Captured, &sink);
    std::string unit;
    std::vector<std::string> differences;
    EXPECT_EQ(mtfUnitChecked(view, &unit, &differences), 1);
    EXPECT_EQ(got.lines, "");
    EXPECT_EQ(got.reports, "");
    EXPECT_EQ(consoleMode(), ConsoleMode::Captured);
    consoleLine("after\n");
    report("%s", differences.at(0).c_str());
    const ConsoleState mine = consoleDivert(ConsoleMode::Silent, nullptr);
    consoleRestore(before);
    EXPECT_EQ(consoleMode(), before.mode);
    EXPECT_EQ(mine.mode, ConsoleMode::Captured);
    EXPECT_EQ(mine.sink, &sink);
    EXPECT_EQ(got.lines, "after\n");
    EXPECT_EQ(got.reports, "mep2mec: " + differences[0] + "\n");
}

// Runs of every kind in one process, each in a value of its own, give what
// separate processes give: a sheet read into its run, the MTF check and the
// sheet of a mech file meanwhile, then the first run's file, then another
// sheet whose conversion warns. The MTF check converts a unit that does not
// come back exactly, so its way back fills a record of its own.
TEST(Run, RunsInOneProcessGiveWhatSeparateProcessesGive) {
    ScratchDir alone, together;
    for (const ScratchDir *dir : {&alone, &together}) {
        putExample(*dir);
        writeFile(dir->file("a.mec"), readFile(std::string(FIXTURES_DIR) + "/alpha-one-weapon.mec"));
        Sheet warned;
        warned.name = "Mech AB-1 " + std::string(60, 'x');  // cut: a warning
        warned.crits = {" 1 RA  Medium Laser", "", " 2 LA  Medium Laser"};  // and a blank critical line
        writeFile(dir->file("warned.mep"), warned.text());
    }
    RunResult kestrel = convert(alone, "kestrel");
    RunResult unit = runIn(alone.path, "'" MEC2MTF_BINARY "' a.mec");
    RunResult sheet = runIn(alone.path, "'" MEC2MEP_BINARY "' a.mec");
    RunResult warned = convert(alone, "warned");
    ASSERT_EQ(kestrel.status, 0) << kestrel.err;
    ASSERT_EQ(unit.status, 2) << unit.err;
    ASSERT_EQ(sheet.status, 0) << sheet.err;
    ASSERT_NE(warned.err, "");

    const std::string mec = readFile(together.file("a.mec"));
    MechFileView view;
    MechFileError error{};
    ASSERT_EQ(parseMechFile(reinterpret_cast<const unsigned char *>(mec.data()), mec.size(), &view, &error), 0);
    static Conversion first;
    static MechFile file;
    std::string unitText, out;
    std::vector<std::string> differences;
    static MechSheet back;
    int checked, reversed;
    testing::internal::CaptureStderr();
    {
        CapturedStdout captured;
        ASSERT_EQ(openDesign(&first, (together.path + "/kestrel.mep").c_str()), 0);
        ASSERT_EQ(readDesign(&first), 0);
        checked = mtfUnitChecked(view, &unitText, &differences);
        reversed = sheetFromMechFile(view, &back);
        EXPECT_EQ(mechFileBytes(&first, &file), 0);
        out = captured.text();
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, kestrel.out);
    EXPECT_EQ(err, kestrel.err);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(file.bytes), static_cast<size_t>(file.len)),
              readFile(alone.file("KTR-5S.mec")));
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(unitText, unit.out);
    std::string said;
    for (const std::string &d : differences) said += "mec2mtf: a.mec: " + d + "\n";
    EXPECT_EQ(said, unit.err);
    EXPECT_EQ(reversed, 0);
    EXPECT_EQ(back.sheet, sheet.out);

    InProcessRun again = convertInside(together.path, "warned");
    EXPECT_EQ(again.status, warned.status);
    EXPECT_EQ(again.out, warned.out);
    EXPECT_EQ(again.err, warned.err);
    EXPECT_EQ(readFile(together.file("AB-1.mec")), readFile(alone.file("AB-1.mec")));
}

}  // namespace
