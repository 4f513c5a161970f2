// Every call that can fail while a sheet is read or a mech file is written is
// made to fail, one at a time: the run must end with status 1 and one line on
// standard error, leave an earlier <Code>.mec as it was (unless the new file
// had already taken its name) and leave no temporary file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "driver/batch.h"
#include "driver/run.h"
#include "faults_shim.h"
#include "support.h"

namespace {

void putExample(const ScratchDir &dir) {
    writeFile(dir.file("kestrel.mep"), readFile(std::string(EXAMPLES_DIR) + "/kestrel.mep"));
}

// Converts kestrel.mep inside `dir`, with `fault` armed at the start.
InProcessRun convertIn(const ScratchDir &dir, Fault fault = {nullptr, 0}) {
    return convertInside(dir.path, "kestrel", [fault] { ArmedFault = fault; });
}

TEST(Faults, EachFailingCallFailsTheRunAndKeepsTheEarlierFile) {
    struct Case {
        const char *call;
        int errnum;
        const char *message;
        bool weaponLines;  // printed before the failure
    } cases[] = {
        {"create", EACCES, "mep2mec: cannot create 'KTR-5S.mec': Permission denied\n", false},
        {"fchmod", EPERM, "mep2mec: cannot create 'KTR-5S.mec': Operation not permitted\n", false},
        {"write", ENOSPC, "mep2mec: cannot write 'KTR-5S.mec': No space left on device\n", true},
        {"short write", EDQUOT, "mep2mec: cannot write 'KTR-5S.mec': Disk quota exceeded\n", true},
        {"close", EIO, "mep2mec: cannot write 'KTR-5S.mec': Input/output error\n", true},
        {"fsync", EIO, "mep2mec: cannot write 'KTR-5S.mec': Input/output error\n", true},
        {"rename", EXDEV, "mep2mec: cannot replace 'KTR-5S.mec': Invalid cross-device link\n", true},
        {"read", EIO, "mep2mec: cannot read 'kestrel.mep': Input/output error\n", false},
        // After the rename: the new file has its name, but the run cannot
        // promise it survives a crash, so it fails.
        {"fsync folder", EIO, "mep2mec: cannot sync the folder of 'KTR-5S.mec': Input/output error\n", true},
    };
    const std::string example = readFile(std::string(EXAMPLES_DIR) + "/KTR-5S.mec");
    for (const Case &c : cases) {
        ScratchDir dir;
        putExample(dir);
        writeFile(dir.file("KTR-5S.mec"), "an earlier file");
        InProcessRun r = convertIn(dir, {c.call, c.errnum});
        EXPECT_EQ(ArmedFault.call, nullptr) << c.call << " was never called";
        ArmedFault = {nullptr, 0};
        EXPECT_EQ(r.status, 1) << c.call;
        EXPECT_EQ(r.err, c.message) << c.call;
        EXPECT_EQ(r.out.find("0 : T 3  L 0 \n") != std::string::npos, c.weaponLines) << c.call;
        bool renamed = strcmp(c.call, "fsync folder") == 0;
        EXPECT_EQ(readFile(dir.file("KTR-5S.mec")), renamed ? example : "an earlier file") << c.call;
        EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"KTR-5S.mec", "kestrel.mep"})) << c.call;
    }
}

// mepbatch, linked with the same shim: each call of its group write (files
// written under their temporary names, one sync of the file system, the
// renames, one sync of the folder) fails in turn.
TEST(Faults, EachFailingCallFailsTheBatchAndKeepsTheEarlierFile) {
    struct Case {
        const char *call;
        int errnum;
        const char *message;
        bool renamed;  // the new file took its name before the failure
    } cases[] = {
        {"create", EACCES, "mepbatch: cannot create 'KTR-5S.mec': Permission denied\n", false},
        {"fchmod", EPERM, "mepbatch: cannot create 'KTR-5S.mec': Operation not permitted\n", false},
        {"write", ENOSPC, "mepbatch: cannot write 'KTR-5S.mec': No space left on device\n", false},
        {"short write", EDQUOT, "mepbatch: cannot write 'KTR-5S.mec': Disk quota exceeded\n", false},
        {"close", EIO, "mepbatch: cannot write 'KTR-5S.mec': Input/output error\n", false},
        {"syncfs", EIO, "mepbatch: cannot write 'KTR-5S.mec': Input/output error\n", false},
        {"rename", EXDEV, "mepbatch: cannot replace 'KTR-5S.mec': Invalid cross-device link\n", false},
        {"read", EIO, "mepbatch: cannot read 'kestrel.mep': Input/output error\n", false},
        {"fsync folder", EIO, "mepbatch: cannot sync the folder of 'KTR-5S.mec': Input/output error\n", true},
    };
    const std::string example = readFile(std::string(EXAMPLES_DIR) + "/KTR-5S.mec");
    const std::string failed = "kestrel.mep: failed\nConverted 0 of 1 sheets\nFailed: kestrel.mep\n";
    for (const Case &c : cases) {
        ScratchDir dir;
        putExample(dir);
        writeFile(dir.file("KTR-5S.mec"), "an earlier file");
        std::string fault = std::string(c.call) + ":" + std::to_string(c.errnum);
        RunResult r = runIn(dir.path, "MEP2MEC_FAULT='" + fault + "' " MEPBATCH_FAULTS_BINARY " kestrel.mep");
        EXPECT_EQ(r.status, 1) << c.call;
        EXPECT_EQ(r.err, c.message) << c.call;
        if (c.renamed) {
            EXPECT_EQ(r.out.rfind("kestrel.mep -> KTR-5S.mec: 7 weapons, ", 0), 0u) << c.call << ": " << r.out;
        } else {
            EXPECT_EQ(r.out, failed) << c.call;
        }
        EXPECT_EQ(readFile(dir.file("KTR-5S.mec")), c.renamed ? example : "an earlier file") << c.call;
        EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"KTR-5S.mec", "kestrel.mep"})) << c.call;
    }
}

// The shim's program converts as mepbatch does when nothing is armed, so the
// cases above fail because of their fault alone.
TEST(Faults, NothingArmedBatchConverts) {
    ScratchDir dir;
    putExample(dir);
    RunResult r = runIn(dir.path, MEPBATCH_FAULTS_BINARY " kestrel.mep");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("KTR-5S.mec")), readFile(std::string(EXAMPLES_DIR) + "/KTR-5S.mec"));
    EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"KTR-5S.mec", "kestrel.mep"}));
}

// An entry of a folder that turns into a FIFO or a link to a device after
// mepbatch looked at it, just before the open, is refused at once as the
// look would have refused it: the batch neither waits for a writer nor
// reads the device. With nothing armed the same folder converts.
TEST(Faults, AFolderEntryChangedAfterItsLookIsRefusedOnceOpen) {
    struct Case {
        const char *entry, *example, *change, *reason;  // reason nullptr: converted
    } cases[] = {
        {"in/KESTREL.MEP", "kestrel.mep", "fifo", "a FIFO"},
        {"in/KESTREL.MEP", "kestrel.mep", "device", "a character device"},
        {"in/kestrel.Mtf", "kestrel.mtf", "fifo", "a FIFO"},
        {"in/kestrel.Mtf", "kestrel.mtf", "device", "a character device"},
        {"in/KESTREL.MEP", "kestrel.mep", nullptr, nullptr},
        {"in/kestrel.Mtf", "kestrel.mtf", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        ScratchDir dir;
        mkdir(dir.file("in").c_str(), 0755);
        writeFile(dir.file(c.entry), readFile(std::string(EXAMPLES_DIR) + "/" + c.example));
        std::string fault = c.change != nullptr ? std::string(c.change) + " for " + c.entry + ":0" : "";
        // An open that waits on the FIFO would hold the batch until the timeout.
        RunResult r = runIn(dir.path, "MEP2MEC_FAULT='" + fault + "' timeout 10 " MEPBATCH_FAULTS_BINARY " in");
        std::string what = std::string(c.entry) + " " + (c.change != nullptr ? c.change : "unchanged");
        if (c.reason == nullptr) {
            EXPECT_EQ(r.status, 0) << what << ": " << r.err;
            EXPECT_EQ(r.out, std::string(c.entry) + " -> KTR-5S.mec: 7 weapons, 71 slots, 0 critical lines not recognised\n"
                                                    "Converted 1 of 1 sheets\n")
                << what;
            EXPECT_EQ(readFile(dir.file("KTR-5S.mec")), readFile(std::string(EXAMPLES_DIR) + "/KTR-5S.mec")) << what;
            continue;
        }
        EXPECT_EQ(r.status, 1) << what;
        EXPECT_EQ(r.err, "mepbatch: cannot read '" + std::string(c.entry) + "': not a regular file (" + c.reason + ")\n")
            << what;
        EXPECT_EQ(r.out, std::string(c.entry) + ": failed\nConverted 0 of 1 sheets\nFailed: " + c.entry + "\n") << what;
        EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"in"})) << what;
    }
}

// An entry that a folder's listing calls a regular file is opened without a
// look (its open checks it all the same); an entry of any other type, and
// every entry of a listing that tells no types, as some file systems'
// listings, is looked at first, so that a FIFO, a folder or a link that
// leads nowhere is refused without being opened, and a link to a sheet read.
TEST(Faults, AnEntryTheListingCallsNoRegularFileIsLookedAtFirst) {
    ScratchDir dir;
    mkdir(dir.file("in").c_str(), 0755);
    writeFile(dir.file("in/a.mep"), readFile(std::string(EXAMPLES_DIR) + "/kestrel.mep"));
    ASSERT_EQ(symlink("missing.mep", dir.file("in/dangling.mep").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.file("in/fifo.mep").c_str(), 0644), 0);
    ASSERT_EQ(symlink("a.mep", dir.file("in/link.mep").c_str()), 0);
    ASSERT_EQ(mkdir(dir.file("in/sub.mep").c_str(), 0755), 0);
    struct Case {
        const char *entry;
        bool regular;   // as a listing that tells types calls it
        bool readable;  // by the look, or without one
    } cases[] = {
        {"a.mep", true, true},     {"dangling.mep", false, false}, {"fifo.mep", false, false},
        {"link.mep", false, true}, {"sub.mep", false, false},
    };
    for (bool typed : {true, false}) {
        ArmedFault = typed ? Fault{nullptr, 0} : Fault{"no listing types", 0};
        std::vector<BatchInput> sheets;
        bool listed = batchInputs(dir.file("in"), &sheets);
        ArmedFault = {nullptr, 0};
        ASSERT_TRUE(listed);
        ASSERT_EQ(sheets.size(), sizeof cases / sizeof cases[0]);
        for (size_t i = 0; i < sheets.size(); ++i) {
            const Case &c = cases[i];
            std::string what = std::string(c.entry) + (typed ? " typed" : " untyped");
            EXPECT_EQ(sheets[i].path, dir.file("in") + "/" + c.entry) << what;
            EXPECT_EQ(sheets[i].regular, typed && c.regular) << what;
            EXPECT_EQ(batchReadable(sheets[i]), c.readable) << what;
        }
    }
}

// A signal that ends the batch just as a temporary file is made, before or
// after the system made it, leaves no temporary file behind and the earlier
// file, if any, as it was; the batch ends by that signal.
TEST(Faults, ASignalAsTheTemporaryFileIsMadeLeavesNone) {
    for (const char *when : {"signal before create", "signal at create"}) {
        for (int sig : {SIGTERM, SIGINT}) {
            for (bool earlier : {true, false}) {
                ScratchDir dir;
                putExample(dir);
                if (earlier) writeFile(dir.file("KTR-5S.mec"), "an earlier file");
                std::string what = std::string(when) + " " + std::to_string(sig) + (earlier ? " over a file" : " new");
                std::string fault = std::string(when) + ":" + std::to_string(sig);
                RunResult r = runIn(dir.path, "MEP2MEC_FAULT='" + fault + "' " MEPBATCH_FAULTS_BINARY " kestrel.mep");
                EXPECT_EQ(r.status, 128 + sig) << what << ": " << r.err;
                EXPECT_EQ(r.out, "") << what;
                std::vector<std::string> left = {"kestrel.mep"};
                if (earlier) left.insert(left.begin(), "KTR-5S.mec");
                EXPECT_EQ(listDir(dir.path), left) << what;
                if (earlier) {
                    EXPECT_EQ(readFile(dir.file("KTR-5S.mec")), "an earlier file") << what;
                }
            }
        }
    }
}

// The durable replace: the file is synced before it takes the name, the folder
// after; the temporary names are hidden, end in .tmp and cannot be foretold.
TEST(Faults, SyncOrderAndUnpredictableTemporaryNames) {
    ScratchDir dir;
    putExample(dir);
    std::vector<std::string> names;
    for (int run = 0; run < 2; ++run) {
        CallLog.clear();
        EXPECT_EQ(convertIn(dir).status, 0);
        ASSERT_EQ(CallLog.size(), 4u);
        EXPECT_EQ(CallLog[0].rfind("create .KTR-5S.mec.", 0), 0u) << CallLog[0];
        EXPECT_EQ(std::vector<std::string>(CallLog.begin() + 1, CallLog.end()),
                  (std::vector<std::string>{"fsync file", "rename", "fsync folder"}));
        std::string name = CallLog[0].substr(strlen("create "));
        std::string suffix = name.substr(strlen(".KTR-5S.mec."));
        EXPECT_EQ(suffix.size(), 12u) << name;
        EXPECT_EQ(suffix.substr(8), ".tmp");
        EXPECT_EQ(suffix.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), 8u);
        EXPECT_EQ(suffix.find(std::to_string(getpid())), std::string::npos);
        names.push_back(name);
    }
    EXPECT_NE(names[0], names[1]);
}

// On a disk whose names know no letter case, a code whose file name the
// system takes for an earlier sheet's file of the batch fails with its
// reason, and that file stays; whether the two sheets are in one group of
// files made durable together or the second comes after many others. On the
// same disk codes that differ otherwise are written, and on a disk that
// tells letter case apart both are.
TEST(Faults, ACodeWhoseFileIsAnEarlierOneOfTheBatchFails) {
    struct Case {
        const char *second;  // the later sheet's code; the first is AB-1
        int between;         // sheets of other codes between them
        bool caseless, same;
    } cases[] = {
        {"ab-1", 0, true, true},  {"Ab-1", 70, true, true}, {"AB-2", 0, true, false},
        {"ab-1", 0, false, false}, {"ab-1", 70, false, false},
    };
    const std::string example = readFile(std::string(EXAMPLES_DIR) + "/kestrel.mep");
    auto sheetOf = [&](const std::string &code) {
        std::string s = example;
        size_t at = s.find("KTR-5S");
        return s.replace(at, 6, code);
    };
    for (const Case &c : cases) {
        ScratchDir dir;
        mkdir(dir.file("in").c_str(), 0755);
        mkdir(dir.file("out").c_str(), 0755);
        writeFile(dir.file("in/a.mep"), sheetOf("AB-1"));
        for (int k = 0; k < c.between; ++k) writeFile(dir.file("in/m" + std::to_string(100 + k) + ".mep"), sheetOf("M" + std::to_string(k)));
        writeFile(dir.file("in/z.mep"), sheetOf(c.second));
        std::string what = std::string(c.second) + (c.caseless ? " caseless" : " cased") + " after " + std::to_string(c.between);
        RunResult r = runIn(dir.path, std::string(c.caseless ? "MEP2MEC_FAULT='no letter case:0' " : "") +
                                          MEPBATCH_FAULTS_BINARY " -o out in");
        size_t files = listDir(dir.file("out")).size();
        if (!c.same) {
            EXPECT_EQ(r.status, 0) << what << ": " << r.err;
            EXPECT_EQ(files, static_cast<size_t>(c.between + 2)) << what;
            continue;
        }
        EXPECT_EQ(r.status, 1) << what;
        EXPECT_EQ(r.err, "mepbatch: 'in/z.mep' gives the code '" + std::string(c.second) +
                             "', whose file on this system is that of the code 'AB-1' of 'in/a.mep'; not written over it\n")
            << what;
        EXPECT_NE(r.out.find("\nFailed: in/z.mep\n"), std::string::npos) << what << ": " << r.out;
        EXPECT_EQ(files, static_cast<size_t>(c.between + 1)) << what;
        EXPECT_NE(readFile(dir.file("out/ab-1.mec")).find("AB-1"), std::string::npos) << what << ": the first file was replaced";
    }
}

TEST(Faults, NothingArmedConverts) {
    ScratchDir dir;
    putExample(dir);
    EXPECT_EQ(convertIn(dir).status, 0);
    EXPECT_EQ(readFile(dir.file("KTR-5S.mec")), readFile(std::string(EXAMPLES_DIR) + "/KTR-5S.mec"));
}

}  // namespace
