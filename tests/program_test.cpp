// What every program does in unfriendly surroundings: closed standard
// streams, signals while the temporary file exists, a reader that went away,
// files it replaces that are protected or that it may not write, and the
// words --help, --version and --.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support.h"

namespace {

const std::string Converter = MEP2MEC_BINARY;
const std::string Examples = EXAMPLES_DIR;

std::string quoted(const std::string &s) { return "'" + s + "'"; }

// A sheet with `weapons` weapon lines, spread over the arms and torsos, and
// `rearMisses` rear-marked lines that match no weapon: each of those prints
// 52 trace lines. Forty weapons and two misses put just under 4 KiB on
// standard output before the weapon list, so a buffered standard output is
// first written while the weapon list is printed, with the file begun.
Sheet loadedSheet(int weapons, int rearMisses) {
    Sheet sheet;
    const char *locations[] = {"RA", "LA", "RT", "LT", "CT", "RL", "LL", "HD"};
    for (int i = 0; i < weapons; ++i)
        sheet.crits.push_back(" 1 " + std::string(locations[i % 8]) + "  Small Laser");
    for (int i = 0; i < rearMisses; ++i) sheet.crits.push_back(" 1 CT  (R) Zzz");
    return sheet;
}

// The mech file a plain run writes for `sheet`, one of the loaded sheets:
// each warns (a weapon not listed, lines not recognised), so its status is 2.
std::string referenceFile(const Sheet &sheet) {
    ScratchDir dir;
    writeFile(dir.file("s.mep"), sheet.text());
    EXPECT_EQ(runQuiet(dir.path, Converter, "s"), 2);
    return readFile(dir.file("AB-1.mec"));
}

// Starts `argv` in `dir` with standard output on `out` and the other two on
// /dev/null; gives the child's process id.
pid_t start(const std::string &dir, const std::vector<std::string> &argv, int out) {
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(out, 1);
        dup2(null, 2);
        if (chdir(dir.c_str()) != 0) _exit(126);
        std::vector<char *> args;
        for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

// Sends `sig` to the program that the tracer `tracer` (strace) runs, and
// waits for the tracer, whose wait status goes to `*status`.
void signalTracedProgram(pid_t tracer, int sig, int *status) {
    std::string children = readFile("/proc/" + std::to_string(tracer) + "/task/" + std::to_string(tracer) + "/children");
    pid_t program = static_cast<pid_t>(atoi(children.c_str()));
    ASSERT_GT(program, 0) << children;
    kill(program, sig);
    ASSERT_EQ(waitpid(tracer, status, 0), tracer);
}

bool holdsTemporary(const std::string &dir) {
    for (const std::string &name : listDir(dir))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) return true;
    return false;
}

// Waits up to five seconds for a temporary file to appear in `dir`.
bool awaitTemporary(const std::string &dir) {
    for (int i = 0; i < 500; ++i) {
        if (holdsTemporary(dir)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(ClosedStreams, NoFileTakesTheirPlace) {
    // 41 weapon lines warn on standard error; 40 and two misses flush standard
    // output while the file is being written.
    for (const Sheet &sheet : {loadedSheet(41, 0), loadedSheet(40, 2)}) {
        const std::string expected = referenceFile(sheet);
        struct Case {
            const char *redirect;
            int status;
            const char *err;
        } cases[] = {
            {"<&-", 2, ""},
            {"2>&-", 2, nullptr},
            {">&-", 1, "mep2mec: cannot write standard output: Bad file descriptor\n"},
        };
        for (const Case &c : cases) {
            ScratchDir dir;
            writeFile(dir.file("s.mep"), sheet.text());
            writeFile(dir.file("AB-1.mec"), "an earlier file");
            RunResult r = runIn(dir.path, quoted(Converter) + " s " + c.redirect);
            EXPECT_EQ(r.status, c.status) << c.redirect;
            if (c.err != nullptr && sheet.crits.size() == 42) {
                EXPECT_EQ(r.err, c.err) << c.redirect;
            }
            EXPECT_EQ(readFile(dir.file("AB-1.mec")), expected) << c.redirect << " " << sheet.crits.size();
            EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"AB-1.mec", "s.mep"})) << c.redirect;
        }
    }
    // The batch converter writes into the current folder the same way.
    Sheet sheet = loadedSheet(41, 0);
    ScratchDir dir;
    writeFile(dir.file("s.mep"), sheet.text());
    EXPECT_EQ(runIn(dir.path, quoted(MEPBATCH_BINARY) + " s.mep 2>&-").status, 2);
    EXPECT_EQ(readFile(dir.file("AB-1.mec")), referenceFile(sheet));
}

TEST(Signals, TemporaryFileIsRemovedAndTheSignalEndsTheRun) {
    const Sheet sheet = loadedSheet(40, 2);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        ScratchDir dir;
        writeFile(dir.file("s.mep"), sheet.text());
        writeFile(dir.file("AB-1.mec"), "an earlier file");
        // A full pipe that nobody reads holds the run at its first write.
        int p[2];
        ASSERT_EQ(pipe(p), 0);
        fcntl(p[1], F_SETPIPE_SZ, 4096);
        fcntl(p[1], F_SETFL, O_NONBLOCK);
        std::string filler(4096, 'x');
        while (write(p[1], filler.data(), filler.size()) > 0) {
        }
        fcntl(p[1], F_SETFL, 0);
        pid_t pid = start(dir.path, {Converter, "s"}, p[1]);
        close(p[1]);
        EXPECT_TRUE(awaitTemporary(dir.path)) << "signal " << sig;
        kill(pid, sig);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        close(p[0]);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "signal " << sig << " status " << status;
        EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"AB-1.mec", "s.mep"})) << "signal " << sig;
        EXPECT_EQ(readFile(dir.file("AB-1.mec")), "an earlier file");
    }
}

// A signal that comes as the temporary file is made, before the run knows
// the file for its own, still removes it where the umask lets other users
// write the new file (a folder all may write, sticky as /tmp is), though
// another user has written to it or linked it at that moment. strace holds
// the create's return while another user tries.
TEST(Signals, ASignalAtTheCreateLeavesNoTemporaryWhateverTheUmask) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run as two other users";
    const std::string run = "umask 000; ASAN_OPTIONS=detect_leaks=0 exec /usr/bin/strace -qq -e trace=openat ";
    const std::string asNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    // The converter where the other users reach it, wherever the build stands.
    ScratchDir bin;
    chmod(bin.path.c_str(), 0755);
    const std::string converter = bin.file("mep2mec");
    writeFile(converter, readFile(Converter));
    chmod(converter.c_str(), 0755);
    // The create's place among the run's openat calls, from a run left alone.
    size_t create = 0;
    {
        ScratchDir dry;
        chmod(dry.path.c_str(), 01777);
        writeFile(dry.file("kestrel.mep"), readFile(Examples + "/kestrel.mep"));
        ASSERT_EQ(runIn(dry.path, asNobody + "sh -c " + quoted(run + "-o trace " + converter + " kestrel")).status, 0);
        std::string trace = readFile(dry.file("trace"));
        size_t at = trace.find(".tmp\"");
        ASSERT_NE(at, std::string::npos) << trace;
        create = static_cast<size_t>(std::count(trace.begin(), trace.begin() + static_cast<long>(at), '\n')) + 1;
    }
    struct Case {
        const char *what, *touch;  // run by another user on the temporary file T
    } cases[] = {
        {"a byte written", "printf x >> \"$T\""},
        {"a second name", "ln \"$T\" held"},
    };
    for (const Case &c : cases) {
        ScratchDir dir;
        chmod(dir.path.c_str(), 01777);
        writeFile(dir.file("kestrel.mep"), readFile(Examples + "/kestrel.mep"));
        int null = open("/dev/null", O_WRONLY);
        pid_t pid = start(dir.path,
                          {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "/bin/sh", "-c",
                           run + "-o /dev/null -e inject=openat:delay_exit=1000000:when=" + std::to_string(create) +
                               " " + quoted(converter) + " kestrel"},
                          null);
        close(null);
        EXPECT_TRUE(awaitTemporary(dir.path)) << c.what;
        runIn(dir.path, "for T in .*.tmp; do T=$T setpriv --reuid=1 --regid=1 --clear-groups sh -c '" +
                            std::string(c.touch) + "' 2>/dev/null; done");
        int status = 0;
        ASSERT_NO_FATAL_FAILURE(signalTracedProgram(pid, SIGTERM, &status));
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << c.what << " status " << status;
        EXPECT_FALSE(holdsTemporary(dir.path)) << c.what;
    }
}

TEST(Signals, BatchRemovesTheFileItIsWriting) {
    // strace holds the batch's one sync of its written files for a second,
    // while their temporary files exist.
    ScratchDir dir;
    writeFile(dir.file("a.mep"), readFile(Examples + "/kestrel.mep"));
    writeFile(dir.file("b.mep"), Sheet().text());
    int null = open("/dev/null", O_WRONLY);
    pid_t pid = start(dir.path, {"/usr/bin/strace", "-qq", "-o", "/dev/null", "-e", "trace=syncfs",
                                 "-e", "inject=syncfs:delay_enter=1000000", MEPBATCH_BINARY, "a.mep", "b.mep"},
                      null);
    close(null);
    EXPECT_TRUE(awaitTemporary(dir.path));
    // The signal goes to the batch itself; strace then ends as it ended.
    int status = 0;
    ASSERT_NO_FATAL_FAILURE(signalTracedProgram(pid, SIGTERM, &status));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"a.mep", "b.mep"}));
}

TEST(Signals, ABatchKilledAfterItsFirstGroupHasReportedIt) {
    // 66 sheets: a first group of 64, then strace holds the second group's
    // sync until the batch is killed outright.
    ScratchDir dir;
    mkdir(dir.file("out").c_str(), 0755);
    const std::string example = readFile(Examples + "/kestrel.mep");
    std::vector<std::string> argv = {"/usr/bin/strace", "-qq", "-o", "/dev/null", "-e", "trace=syncfs",
                                     "-e", "inject=syncfs:delay_enter=2000000:when=2+",
                                     "/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0", MEPBATCH_BINARY, "-o", "out"};
    std::string firstGroup;
    for (int i = 1; i <= 66; ++i) {
        std::string name = "s" + std::to_string(100 + i) + ".mep", code = "K" + std::to_string(i);
        std::string sheet = example;
        sheet.replace(sheet.find("KTR-5S"), 6, code);
        writeFile(dir.file(name), sheet);
        argv.push_back(name);
        if (i <= 64) firstGroup += name + " -> out/" + code + ".mec: 7 weapons, 71 slots, 0 critical lines not recognised\n";
    }
    const std::string lines = dir.path + ".out";
    int out = open(lines.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = start(dir.path, argv, out);
    close(out);
    // The first group has taken its names and the second is written.
    bool held = false;
    for (int i = 0; i < 1000 && !held; ++i) {
        std::vector<std::string> names = listDir(dir.file("out"));
        held = names.size() == 66 && holdsTemporary(dir.file("out"));
        if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(held);
    int status = 0;
    ASSERT_NO_FATAL_FAILURE(signalTracedProgram(pid, SIGKILL, &status));
    EXPECT_EQ(readFile(lines), firstGroup);
    unlink(lines.c_str());
}

// A signal that comes while a group's files take their names ends the batch
// only once the lines of the files it renamed are out: strace holds the
// second rename, and every file in the folder then has its line.
TEST(Signals, ABatchEndedDuringItsRenamesHasReportedEachFileRenamed) {
    ScratchDir dir;
    const std::string example = readFile(Examples + "/kestrel.mep");
    std::vector<std::string> argv = {"/usr/bin/strace", "-qq", "-o", "/dev/null", "-e", "trace=renameat",
                                     "-e", "inject=renameat:delay_enter=1000000:when=2",
                                     "/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0", MEPBATCH_BINARY};
    for (int i = 1; i <= 3; ++i) {
        std::string sheet = example;
        sheet.replace(sheet.find("KTR-5S"), 6, "K" + std::to_string(i));
        writeFile(dir.file("s" + std::to_string(i) + ".mep"), sheet);
        argv.push_back("s" + std::to_string(i) + ".mep");
    }
    const std::string lines = dir.path + ".out";
    int out = open(lines.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = start(dir.path, argv, out);
    close(out);
    bool renaming = false;
    for (int i = 0; i < 1000 && !renaming; ++i) {
        std::vector<std::string> names = listDir(dir.path);
        renaming = std::find(names.begin(), names.end(), "K1.mec") != names.end();
        if (!renaming) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(renaming);
    int status = 0;
    ASSERT_NO_FATAL_FAILURE(signalTracedProgram(pid, SIGTERM, &status));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    std::string reported;
    for (const std::string &name : listDir(dir.path)) {
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mec") == 0)
            reported += "s" + name.substr(1, 1) + ".mep -> " + name +
                        ": 7 weapons, 71 slots, 0 critical lines not recognised\n";
    }
    EXPECT_NE(reported, "");
    EXPECT_EQ(readFile(lines), reported);
    unlink(lines.c_str());
}

TEST(BrokenPipe, TheFileIsWrittenAndTheRunFails) {
    ScratchDir dir;
    writeFile(dir.file("kestrel.mep"), readFile(Examples + "/kestrel.mep"));
    for (const std::vector<std::string> &argv :
         {std::vector<std::string>{Converter, "kestrel"}, {MEPBATCH_BINARY, "kestrel.mep"}}) {
        unlink(dir.file("KTR-5S.mec").c_str());
        int p[2];
        ASSERT_EQ(pipe(p), 0);
        close(p[0]);  // the reader is gone before the first line
        // Standard error goes to a file here, to read the message.
        int err = open(dir.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = fork();
        if (pid == 0) {
            dup2(p[1], 1);
            dup2(err, 2);
            if (chdir(dir.path.c_str()) != 0) _exit(126);
            std::vector<char *> args;
            for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        close(p[1]);
        close(err);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << argv[0] << " status " << status;
        std::string message = readFile(dir.file("err"));
        EXPECT_NE(message.find("cannot write standard output: Broken pipe\n"), std::string::npos) << message;
        EXPECT_EQ(readFile(dir.file("KTR-5S.mec")), readFile(Examples + "/KTR-5S.mec")) << argv[0];
        unlink(dir.file("err").c_str());
    }
}

mode_t modeOf(const std::string &path) {
    struct stat st {};
    lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(Replace, TheNewFileKeepsTheProtectionOfTheOldOne) {
    ScratchDir dir;
    writeFile(dir.file("kestrel.mep"), readFile(Examples + "/kestrel.mep"));
    writeFile(dir.file("KTR-5S.mec"), "private");
    chmod(dir.file("KTR-5S.mec").c_str(), 0600);
    EXPECT_EQ(runIn(dir.path, "umask 022; " + quoted(Converter) + " kestrel").status, 0);
    EXPECT_EQ(modeOf(dir.file("KTR-5S.mec")), 0600u);
    EXPECT_EQ(readFile(dir.file("KTR-5S.mec")), readFile(Examples + "/KTR-5S.mec"));

    if (geteuid() == 0) {
        // Root replacing another user's file leaves it that user's.
        ASSERT_EQ(chown(dir.file("KTR-5S.mec").c_str(), 65534, 65534), 0);
        EXPECT_EQ(runIn(dir.path, quoted(Converter) + " kestrel").status, 0);
        struct stat st {};
        ASSERT_EQ(stat(dir.file("KTR-5S.mec").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }

    // A link is replaced by a new file of the umask's mode; its target stays.
    unlink(dir.file("KTR-5S.mec").c_str());
    writeFile(dir.file("target"), "keep me");
    chmod(dir.file("target").c_str(), 0600);
    ASSERT_EQ(symlink("target", dir.file("KTR-5S.mec").c_str()), 0);
    EXPECT_EQ(runIn(dir.path, "umask 022; " + quoted(Converter) + " kestrel").status, 0);
    EXPECT_EQ(modeOf(dir.file("KTR-5S.mec")), 0644u);
    EXPECT_EQ(modeOf(dir.file("target")), 0600u);
    EXPECT_EQ(readFile(dir.file("target")), "keep me");
}

TEST(Replace, AFileTheUserMayNotWriteIsRefused) {
    ScratchDir dir;
    chmod(dir.path.c_str(), 0777);  // the folder is anyone's to write
    writeFile(dir.file("kestrel.mep"), readFile(Examples + "/kestrel.mep"));
    chmod(dir.file("kestrel.mep").c_str(), 0644);
    writeFile(dir.file("KTR-5S.mec"), "write-protected");
    chmod(dir.file("KTR-5S.mec").c_str(), 0444);
    for (const std::string &prog : {Converter, std::string(MEPBATCH_BINARY)}) {
        std::string arg = prog == Converter ? " kestrel" : " kestrel.mep";
        RunResult r = runIn(dir.path, unprivileged(quoted(prog) + arg));
        EXPECT_EQ(r.status, 1) << prog;
        EXPECT_NE(r.err.find("cannot write 'KTR-5S.mec': Permission denied\n"), std::string::npos) << r.err;
        EXPECT_EQ(readFile(dir.file("KTR-5S.mec")), "write-protected");
        EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"KTR-5S.mec", "kestrel.mep"}));
    }
}

TEST(Replace, RefusedBeforeAnyWeaponLine) {
    // In a sticky folder another user's file cannot be renamed over, though
    // it may be written: refused before the file is begun.
    if (geteuid() != 0) GTEST_SKIP() << "needs another user";
    ScratchDir dir;
    chmod(dir.path.c_str(), 01777);
    writeFile(dir.file("kestrel.mep"), readFile(Examples + "/kestrel.mep"));
    writeFile(dir.file("KTR-5S.mec"), "root's");
    chmod(dir.file("KTR-5S.mec").c_str(), 0666);
    RunResult r = runIn(dir.path, unprivileged(quoted(Converter) + " kestrel"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "mep2mec: cannot replace 'KTR-5S.mec': Operation not permitted\n");
    EXPECT_EQ(r.out.find("0 : T "), std::string::npos) << r.out;
    EXPECT_EQ(readFile(dir.file("KTR-5S.mec")), "root's");
    EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"KTR-5S.mec", "kestrel.mep"}));
}

TEST(Replace, FileSizeLimitIsAWriteError) {
    ScratchDir dir;
    writeFile(dir.file("kestrel.mep"), readFile(Examples + "/kestrel.mep"));
    // No file may grow at all; the message goes to a pipe, which may.
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    pid_t pid = fork();
    if (pid == 0) {
        struct rlimit none = {0, 0};
        setrlimit(RLIMIT_FSIZE, &none);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(p[1], 2);
        if (chdir(dir.path.c_str()) != 0) _exit(126);
        execl(Converter.c_str(), Converter.c_str(), "kestrel", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(p[1]);
    std::string err;
    char buf[256];
    for (ssize_t got; (got = read(p[0], buf, sizeof buf)) > 0;) err.append(buf, static_cast<size_t>(got));
    close(p[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(err, "mep2mec: cannot write 'KTR-5S.mec': File too large\n");
    EXPECT_EQ(listDir(dir.path), std::vector<std::string>{"kestrel.mep"});
}

// The calls made on the temporary file's descriptor, in order, from an
// strace log: the line that created it, then the name of each later call
// whose first argument is that descriptor.
struct TemporaryTrace {
    std::string create;
    std::vector<std::string> calls;
};

TemporaryTrace traceTemporary(const std::string &log) {
    TemporaryTrace t;
    std::string fd;
    size_t pos = 0;
    while (pos < log.size()) {
        size_t end = log.find('\n', pos);
        if (end == std::string::npos) end = log.size();
        std::string line = log.substr(pos, end - pos);
        pos = end + 1;
        if (fd.empty()) {
            if (line.rfind("openat(", 0) == 0 && line.find(".tmp\", O_WRONLY|O_CREAT") != std::string::npos) {
                t.create = line;
                fd = line.substr(line.rfind("= ") + 2);
            }
            continue;
        }
        size_t paren = line.find('(');
        if (paren != std::string::npos && line.compare(paren + 1, fd.size() + 1, fd + ",") == 0)
            t.calls.push_back(line.substr(0, paren));
    }
    return t;
}

std::string temporaryIn(const std::string &dir) {
    for (const std::string &name : listDir(dir))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) return name;
    return "";
}

// The temporary file of a file replaced is private to its owner from its
// creation, and takes its owner, group and final mode before any byte is
// written, the mode last: held inside each change of mode, no other user may
// open it.
TEST(Replace, TheTemporaryFileIsPrivateUntilItIsProtected) {
    const std::string mec2mep = MEC2MEP_BINARY, kestrel = readFile(Examples + "/kestrel.mep");
    struct Case {
        std::vector<std::string> argv;
        const char *target;
        mode_t existing;  // the mode of the file replaced
        mode_t umask, mode;
    } cases[] = {
        {{Converter, "kestrel"}, "KTR-5S.mec", 0600, 0, 0600},
        {{Converter, "kestrel"}, "KTR-5S.mec", 0640, 0, 0640},
        {{MEPBATCH_BINARY, "kestrel.mep"}, "KTR-5S.mec", 0600, 0, 0600},
        {{mec2mep, "-o", "back.mep", "in.mec"}, "back.mep", 0600, 0, 0600},
    };
    for (const Case &c : cases) {
        char existing[16];
        snprintf(existing, sizeof existing, "%o", static_cast<unsigned>(c.existing));
        const std::string what = c.argv[0].substr(c.argv[0].rfind('/') + 1) + " " + c.target + " " + existing;
        ScratchDir dir;
        writeFile(dir.file("kestrel.mep"), kestrel);
        writeFile(dir.file("in.mec"), readFile(Examples + "/KTR-5S.mec"));
        writeFile(dir.file(c.target), "an earlier file");
        chmod(dir.file(c.target).c_str(), c.existing);
        const std::string log = dir.path + ".strace";
        std::vector<std::string> argv = {"/usr/bin/strace", "-qq", "-o", log, "-e",
                                         "trace=openat,fchown,fchmod,fsetxattr,fremovexattr,write",
                                         "-e", "inject=fchmod:delay_enter=400000",
                                         // The leak checker of a sanitized build cannot run under strace.
                                         "/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0"};
        argv.insert(argv.end(), c.argv.begin(), c.argv.end());
        int null = open("/dev/null", O_WRONLY);
        mode_t saved = umask(c.umask);
        pid_t pid = start(dir.path, argv, null);
        umask(saved);
        close(null);
        ASSERT_TRUE(awaitTemporary(dir.path)) << what;
        // Held at its change of mode: the file is its owner's alone.
        const std::string temporary = temporaryIn(dir.path);
        EXPECT_EQ(modeOf(dir.file(temporary)) & 077, 0u) << what << " " << std::oct << modeOf(dir.file(temporary));
        if (geteuid() == 0) {
            RunResult peek = runIn(dir.path, unprivileged("cat -- '" + temporary + "'"));
            EXPECT_NE(peek.status, 0) << what << ": another user opened the temporary file";
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << what << " " << status;
        EXPECT_EQ(modeOf(dir.file(c.target)), c.mode) << what;
        EXPECT_NE(readFile(dir.file(c.target)), "an earlier file") << what;

        TemporaryTrace trace = traceTemporary(readFile(log));
        unlink(log.c_str());
        EXPECT_NE(trace.create.find(", 0600) = "), std::string::npos) << what << ": " << trace.create;
        auto firstWrite = std::find(trace.calls.begin(), trace.calls.end(), "write");
        ASSERT_NE(firstWrite, trace.calls.end()) << what;
        ASSERT_NE(firstWrite, trace.calls.begin()) << what;
        EXPECT_EQ(*(firstWrite - 1), "fchmod") << what << ": the mode is set last, before any byte";
        EXPECT_EQ(std::find(firstWrite, trace.calls.end(), "fchmod"), trace.calls.end()) << what;
        EXPECT_EQ(std::find(firstWrite, trace.calls.end(), "fchown"), trace.calls.end()) << what;
        EXPECT_EQ(std::find(firstWrite, trace.calls.end(), "fsetxattr"), trace.calls.end()) << what;
    }
}

// A new file is created with its final mode, 0666 less the umask, which
// nothing changes before or after its bytes are written, in every program
// that writes one.
TEST(Replace, ANewFileIsCreatedWithItsFinalMode) {
    const std::string mec2mep = MEC2MEP_BINARY, mec2mtf = MEC2MTF_BINARY;
    struct Case {
        std::string command;
        const char *target;
    } cases[] = {
        {quoted(Converter) + " kestrel", "KTR-5S.mec"},
        {quoted(MEPBATCH_BINARY) + " kestrel.mep", "KTR-5S.mec"},
        {quoted(mec2mep) + " -o back.mep in.mec", "back.mep"},
        {quoted(mec2mtf) + " -o back.mtf in.mec", "back.mtf"},
    };
    for (const Case &c : cases) {
        for (mode_t mask : {00, 027, 077}) {
            char umaskText[8];
            snprintf(umaskText, sizeof umaskText, "%03o", static_cast<unsigned>(mask));
            const std::string what = c.command.substr(c.command.rfind('/') + 1) + " umask " + umaskText;
            ScratchDir dir;
            writeFile(dir.file("kestrel.mep"), readFile(Examples + "/kestrel.mep"));
            writeFile(dir.file("in.mec"), readFile(Examples + "/KTR-5S.mec"));
            const std::string log = dir.path + ".strace";
            RunResult r = runIn(dir.path, std::string("umask ") + umaskText +
                                              "; ASAN_OPTIONS=detect_leaks=0 strace -qq -o " + quoted(log) +
                                              " -e trace=openat,fchown,fchmod,fsetxattr,fremovexattr,write " +
                                              c.command);
            EXPECT_EQ(r.status, 0) << what << ": " << r.err;
            EXPECT_EQ(modeOf(dir.file(c.target)), 0666u & ~mask) << what;
            TemporaryTrace trace = traceTemporary(readFile(log));
            unlink(log.c_str());
            EXPECT_NE(trace.create.find(", 0666) = "), std::string::npos) << what << ": " << trace.create;
            for (const char *call : {"fchmod", "fchown", "fsetxattr", "fremovexattr"})
                EXPECT_EQ(std::find(trace.calls.begin(), trace.calls.end(), call), trace.calls.end()) << what << ": " << call;
        }
    }
}

// A FIFO, a device node or a socket in the place of the file is left alone
// by every program that replaces files, as an ordinary user and as root.
TEST(Replace, NodesThatAreNotFilesAreLeftAlone) {
    struct Case {
        const char *kind;
        mode_t type;
        bool asRoot;
    } cases[] = {
        {"a FIFO", S_IFIFO, false},
        {"a socket", S_IFSOCK, false},
        {"a character device", S_IFCHR, false},
        {"a character device", S_IFCHR, true},
    };
    for (const Case &c : cases) {
        for (const std::string &prog : {Converter, std::string(MEPBATCH_BINARY)}) {
            const std::string what = std::string(c.kind) + (c.asRoot ? " as root " : " ") + prog;
            if (c.type == S_IFCHR && geteuid() != 0) {
                ADD_FAILURE() << "not root: no device node can be made for " << what;
                continue;
            }
            ScratchDir dir;
            writeFile(dir.file("kestrel.mep"), readFile(Examples + "/kestrel.mep"));
            chmod(dir.file("kestrel.mep").c_str(), 0644);
            const std::string node = dir.file("KTR-5S.mec");
            int sock = -1;
            if (c.type == S_IFSOCK) {
                sock = socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un addr{};
                addr.sun_family = AF_UNIX;
                snprintf(addr.sun_path, sizeof addr.sun_path, "%s", node.c_str());
                ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0) << what;
                chmod(node.c_str(), 0600);
            } else {
                ASSERT_EQ(mknod(node.c_str(), c.type | 0600, c.type == S_IFCHR ? makedev(1, 3) : 0), 0) << what;
            }
            std::string cmd = "'" + prog + "'" + (prog == Converter ? " kestrel" : " kestrel.mep");
            RunResult r = runIn(dir.path, c.asRoot ? cmd : unprivileged(cmd));
            if (sock >= 0) close(sock);
            EXPECT_EQ(r.status, 1) << what;
            std::string program = prog.substr(prog.rfind('/') + 1);
            EXPECT_NE(r.err.find(program + ": cannot replace 'KTR-5S.mec': not a regular file (" + c.kind + ")\n"),
                      std::string::npos)
                << what << ": " << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": " << r.err;
            struct stat st {};
            ASSERT_EQ(lstat(node.c_str(), &st), 0) << what;
            EXPECT_EQ(st.st_mode & S_IFMT, c.type) << what;
            EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"KTR-5S.mec", "kestrel.mep"})) << what;
        }
    }
}

// Every extended attribute of a file, the access list among them: name -> value.
std::map<std::string, std::string> attributesOf(const std::string &path) {
    std::map<std::string, std::string> all;
    char names[4096];
    ssize_t n = llistxattr(path.c_str(), names, sizeof names);
    for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(strlen(names + at)) + 1) {
        char value[4096];
        ssize_t len = lgetxattr(path.c_str(), names + at, value, sizeof value);
        all[names + at] = len < 0 ? "<unreadable>" : std::string(value, static_cast<size_t>(len));
    }
    return all;
}

// The folder's file system keeps user attributes and access lists, or the
// reason it does not.
std::string attributeSupport(const ScratchDir &dir) {
    writeFile(dir.file("probe"), "");
    std::string why;
    if (setxattr(dir.file("probe").c_str(), "user.probe", "1", 1, 0) != 0)
        why = std::string("no user attributes: ") + strerror(errno);
    else if (runIn(dir.path, "setfacl -m u:12345:r probe").status != 0)
        why = "no access lists (or no setfacl)";
    unlink(dir.file("probe").c_str());
    return why;
}

// The protection of a replaced file beyond its mode: its access list and
// attributes are copied, its group kept for a member of it, and a replace
// that cannot copy them is refused rather than leave a wider file.
TEST(Replace, AccessListsAttributesAndGroupAreKept) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
    {
        ScratchDir probe;
        std::string why = attributeSupport(probe);
        if (!why.empty()) GTEST_SKIP() << "the temporary folder's file system has " << why;
    }
    const std::string nobody = "--reuid=65534 --regid=65534 --clear-groups", member = "--reuid=65534 --regid=65534 --groups=100";
    struct Case {
        const char *what;
        const char *setup;  // run as root on KTR-5S.mec, which holds "an earlier file"
        std::string runAs;  // setpriv's options, or "" for root
        int status;
        const char *err;   // the start of the one line on standard error
        mode_t mode;
        gid_t gid;
        const char *acl;   // getfacl's lines afterwards, or nullptr for the attributes as before
    } cases[] = {
        {"an access list and a user attribute, as root",
         "chmod 0640 KTR-5S.mec && setfacl -m u:12345:r KTR-5S.mec && setfattr -n user.origin -v tool KTR-5S.mec", "", 0, "",
         0640, 0, nullptr},
        {"an access list and a user attribute, as its owner",
         "chown 65534:65534 KTR-5S.mec && chmod 0660 KTR-5S.mec && setfacl -m u:12345:r,g::r KTR-5S.mec && "
         "setfattr -n user.origin -v tool KTR-5S.mec",
         nobody, 0, "", 0640, 65534, nullptr},
        {"the group of a member", "chown 65534:100 KTR-5S.mec && chmod 0660 KTR-5S.mec", member, 0, "", 0660, 100,
         nullptr},
        {"the group of a non-member: its rights narrowed to the others'",
         "chown 65534:100 KTR-5S.mec && chmod 0664 KTR-5S.mec", nobody, 0, "", 0644, 65534, nullptr},
        {"the group of a non-member, with an access list",
         "chown 65534:100 KTR-5S.mec && chmod 0664 KTR-5S.mec && setfacl -m u:12345:rw KTR-5S.mec", nobody, 0, "",
         0664, 65534, "user::rw-\nuser:12345:rw-\ngroup::r--\nmask::rw-\nother::r--\n\n"},
        {"a write-only file without attributes", "chown 65534:65534 KTR-5S.mec && chmod 0200 KTR-5S.mec", nobody, 0,
         "", 0200, 65534, nullptr},
        {"a user attribute the user may not read",
         "chown 65534:65534 KTR-5S.mec && chmod 0200 KTR-5S.mec && setfattr -n user.origin -v tool KTR-5S.mec",
         nobody, 1, "mep2mec: cannot copy the attribute 'user.origin' of 'KTR-5S.mec': Permission denied\n", 0200,
         65534, nullptr},
        {"a security attribute only the system may set",
         "chown 65534:65534 KTR-5S.mec && setfattr -n security.mep-test -v x KTR-5S.mec", nobody, 1,
         "mep2mec: cannot copy the attribute 'security.mep-test' of 'KTR-5S.mec': ", 0644, 65534, nullptr},
    };
    for (const Case &c : cases) {
        ScratchDir dir;
        writeFile(dir.file("kestrel.mep"), readFile(Examples + "/kestrel.mep"));
        chmod(dir.file("kestrel.mep").c_str(), 0644);
        writeFile(dir.file("KTR-5S.mec"), "an earlier file");
        chmod(dir.file("KTR-5S.mec").c_str(), 0644);
        ASSERT_EQ(runIn(dir.path, c.setup).status, 0) << c.what;
        const auto before = attributesOf(dir.file("KTR-5S.mec"));
        std::string cmd = quoted(Converter) + " kestrel";
        RunResult r = runIn(dir.path, c.runAs.empty() ? cmd : "setpriv " + c.runAs + " " + cmd);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << c.what << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.status == 0 ? 0 : 1) << c.what << ": " << r.err;
        EXPECT_EQ(readFile(dir.file("KTR-5S.mec")),
                  c.status == 0 ? readFile(Examples + "/KTR-5S.mec") : std::string("an earlier file"))
            << c.what;
        struct stat st {};
        ASSERT_EQ(lstat(dir.file("KTR-5S.mec").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode) << c.what << std::oct << " " << (st.st_mode & 07777);
        EXPECT_EQ(st.st_gid, c.gid) << c.what;
        if (c.acl == nullptr)
            EXPECT_EQ(attributesOf(dir.file("KTR-5S.mec")), before) << c.what;
        else
            EXPECT_EQ(runIn(dir.path, "getfacl -cn KTR-5S.mec").out, c.acl) << c.what;
        EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"KTR-5S.mec", "kestrel.mep"})) << c.what;
    }
}

// A batch that replaces many files gives each its own file's attributes and
// nothing of another's: a long value after a short one, a list and none.
TEST(Replace, ABatchKeepsEachFilesOwnAttributes) {
    ScratchDir dir;
    std::string why = attributeSupport(dir);
    if (!why.empty()) GTEST_SKIP() << "the temporary folder's file system has " << why;
    const std::string example = readFile(Examples + "/kestrel.mep");
    const std::string longValue(300, 'v');
    struct Case {
        const char *code;
        std::string setup;  // run on CODE.mec, which holds "an earlier file"
    } cases[] = {
        {"A-1", "setfacl -m u:12345:r A-1.mec && setfattr -n user.origin -v short A-1.mec"},
        {"A-2", "setfattr -n user.origin -v " + longValue + " A-2.mec && setfattr -n user.note -v x A-2.mec"},
        {"A-3", "true"},
        {"A-4", "setfacl -m u:12345:rw A-4.mec && chmod 0600 A-4.mec"},
        {"A-5", "chmod 0640 A-5.mec"},
    };
    std::map<std::string, std::map<std::string, std::string>> before;
    std::map<std::string, unsigned> modes;
    for (const Case &c : cases) {
        std::string sheet = example;
        writeFile(dir.file(std::string(c.code) + ".mep"), sheet.replace(sheet.find("KTR-5S"), 6, c.code));
        const std::string file = std::string(c.code) + ".mec";
        writeFile(dir.file(file), "an earlier file");
        chmod(dir.file(file).c_str(), 0644);
        ASSERT_EQ(runIn(dir.path, c.setup).status, 0) << c.code;
        before[c.code] = attributesOf(dir.file(file));
        modes[c.code] = modeOf(dir.file(file));
    }
    RunResult r = runIn(dir.path, quoted(MEPBATCH_BINARY) + " A-1.mep A-2.mep A-3.mep A-4.mep A-5.mep");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const Case &c : cases) {
        const std::string file = dir.file(std::string(c.code) + ".mec");
        EXPECT_NE(readFile(file), "an earlier file") << c.code;
        EXPECT_EQ(attributesOf(file), before[c.code]) << c.code;
        EXPECT_EQ(modeOf(file), modes[c.code]) << c.code;
    }
}

// In a folder with a default access list a new file gets what a plain
// create gives it there, and a replaced file without a list stays without.
TEST(Replace, FolderDefaultAccessList) {
    ScratchDir dir;
    std::string why = attributeSupport(dir);
    if (!why.empty()) GTEST_SKIP() << "the temporary folder's file system has " << why;
    ASSERT_EQ(runIn(dir.path, "setfacl -d -m u:12345:rw,g::r,o::- .").status, 0);
    writeFile(dir.file("kestrel.mep"), readFile(Examples + "/kestrel.mep"));
    int plain = open(dir.file("plain").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(plain, 0);
    close(plain);
    ASSERT_EQ(runIn(dir.path, quoted(Converter) + " kestrel").status, 0);
    EXPECT_EQ(attributesOf(dir.file("KTR-5S.mec")), attributesOf(dir.file("plain")));
    EXPECT_EQ(modeOf(dir.file("KTR-5S.mec")), modeOf(dir.file("plain")));
    EXPECT_EQ(runIn(dir.path, "getfacl -cn KTR-5S.mec").out, runIn(dir.path, "getfacl -cn plain").out);

    ASSERT_EQ(runIn(dir.path, "setfacl -b KTR-5S.mec && chmod 0640 KTR-5S.mec").status, 0);
    ASSERT_EQ(runIn(dir.path, quoted(Converter) + " kestrel").status, 0);
    EXPECT_EQ(attributesOf(dir.file("KTR-5S.mec")), (std::map<std::string, std::string>{}));
    EXPECT_EQ(modeOf(dir.file("KTR-5S.mec")), 0640u);
}

// A folder's default list of the owner, group and others entries alone takes
// the umask's place though the new file keeps no access list of its own (the
// system folds such a list into the mode): each program's new file has the
// list's rights, as a plain create there has them, never the umask's.
TEST(Replace, AFolderDefaultListWithoutNamedEntriesTakesTheUmasksPlace) {
    {
        ScratchDir probe;
        std::string why = attributeSupport(probe);
        if (!why.empty()) GTEST_SKIP() << "the temporary folder's file system has " << why;
    }
    const std::string mec2mep = MEC2MEP_BINARY, mec2mtf = MEC2MTF_BINARY;
    struct Program {
        const char *name;
        std::string command;
        const char *folder, *target;
    } programs[] = {
        {"mep2mec", quoted(Converter) + " kestrel", ".", "KTR-5S.mec"},
        {"mepbatch -o", quoted(MEPBATCH_BINARY) + " -o out kestrel.mep", "out", "out/KTR-5S.mec"},
        {"mec2mep -o", quoted(mec2mep) + " -o out/back.mep in.mec", "out", "out/back.mep"},
        {"mec2mtf -o", quoted(mec2mtf) + " -o out/back.mtf in.mec", "out", "out/back.mtf"},
    };
    struct List {
        const char *entries, *umask;
        mode_t mode;  // of a plain create there: 0666 narrowed by the list
    } lists[] = {
        {"u::rwx,g::r-x,o::---", "022", 0640},  // others shut out: the umask would let them read
        {"u::rwx,g::rwx,o::rwx", "077", 0666},  // all may write: the umask would shut out all but the owner
        {"u::rw-,g::---,o::---", "000", 0600},
    };
    for (const List &l : lists) {
        for (const Program &p : programs) {
            const std::string what = std::string(p.name) + " in a folder of " + l.entries + " under umask " + l.umask;
            ScratchDir dir;
            writeFile(dir.file("kestrel.mep"), readFile(Examples + "/kestrel.mep"));
            writeFile(dir.file("in.mec"), readFile(Examples + "/KTR-5S.mec"));
            ASSERT_EQ(mkdir(dir.file("out").c_str(), 0755), 0);
            const std::string folder = p.folder;
            ASSERT_EQ(runIn(dir.path, "setfacl -d -m " + std::string(l.entries) + " " + folder).status, 0) << what;
            RunResult r = runIn(dir.path, std::string("umask ") + l.umask + "; : > " + folder + "/plain; " + p.command);
            EXPECT_EQ(r.status, 0) << what << ": " << r.err;
            EXPECT_EQ(modeOf(dir.file(p.target)), l.mode) << what;
            EXPECT_EQ(modeOf(dir.file(folder + "/plain")), l.mode) << what;
            EXPECT_EQ(attributesOf(dir.file(p.target)), (std::map<std::string, std::string>{})) << what;
        }
    }
}

// A temporary file that cannot be removed after a failure (its folder turned
// read-only) is named in the failure's line.
TEST(Replace, TemporaryFilesLeftBehindAreNamed) {
    const std::string example = readFile(Examples + "/kestrel.mep");
    struct Case {
        std::string args;
        const char *program;
        size_t left;
    } cases[] = {
        {quoted(Converter) + " kestrel", "mep2mec", 1},
        {quoted(MEPBATCH_BINARY) + " kestrel.mep other.mep", "mepbatch", 2},
    };
    for (const Case &c : cases) {
        ScratchDir dir;
        writeFile(dir.file("kestrel.mep"), example);
        writeFile(dir.file("other.mep"), Sheet().text());
        RunResult r = runIn(dir.path, "strace -qq -o /dev/null -e trace=renameat,renameat2,unlinkat "
                                      "-e inject=renameat,renameat2,unlinkat:error=EROFS "
                                      "env ASAN_OPTIONS=detect_leaks=0 " + c.args);
        EXPECT_EQ(r.status, 1) << c.program;
        std::vector<std::string> left;
        for (const std::string &name : listDir(dir.path))
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) left.push_back(name);
        EXPECT_EQ(left.size(), c.left) << c.program;
        for (const std::string &name : left) {
            std::string target = name.substr(1, name.find(".mec.") + 3);
            std::string line = std::string(c.program) + ": cannot replace '" + target +
                               "': Read-only file system; its temporary file '" + name + "' is left behind\n";
            EXPECT_NE(r.err.find(line), std::string::npos) << c.program << ": " << r.err;
        }
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), static_cast<long>(c.left)) << r.err;
    }
}

TEST(Terminal, ControlBytesFromTheSheetAreShownNotObeyed) {
    ScratchDir dir;
    Sheet sheet;
    sheet.name = "Mech AB-1 Evil\033]0;title\007Name";
    writeFile(dir.file("s.mep"), sheet.text());
    RunResult tty = runIn(dir.path, "script -qefc \"" + quoted(Converter) + " s\" /dev/null");
    ASSERT_EQ(tty.status, 0) << tty.err;
    EXPECT_NE(tty.out.find("AB-1 Evil^[]0;title^GName\r\n"), std::string::npos) << tty.out;
    EXPECT_EQ(tty.out.find("\033]"), std::string::npos);
    // Redirected, the line holds the sheet's bytes as they are.
    RunResult piped = runIn(dir.path, quoted(Converter) + " s");
    EXPECT_NE(piped.out.find("AB-1 Evil\033]0;title\007Name\n"), std::string::npos);
}

// `bytes` as one word of a shell command line.
std::string shellWord(const std::string &bytes) {
    std::string octal;
    for (unsigned char c : bytes) {
        char e[5];
        snprintf(e, sizeof e, "\\%03o", c);
        octal += e;
    }
    return "\"$(printf '" + octal + "')\"";
}

// The two kinds of terminal: one that reads UTF-8, where U+0080 to U+009F
// are the C1 controls, and one that takes each byte for a character, where
// bytes 0x80 to 0x9F are.
const char *const Charsets[] = {"LC_ALL=C.UTF-8", "LC_ALL=de_DE.ISO-8859-1"};

bool holdsC1Byte(const std::string &s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return (c & 0xE0) == 0x80; });
}

// A C1 control in a file name is shown as every other control character is,
// in each program's messages and lines; letters stay, in UTF-8 too.
TEST(Messages, C1ControlsInNames) {
    struct Case {
        std::string name;
        const char *shown[2];  // in UTF-8, in an 8-bit character set
    } cases[] = {
        {"a\x9b" "2J", {"a\\x9b2J", "a\\x9b2J"}},
        {"a\xc2\x9b" "2J", {"a\\xc2\\x9b2J", "a\xc2\\x9b2J"}},
        {"\xc2\x85z", {"\\xc2\\x85z", "\xc2\\x85z"}},
        {"\xc5\x9bni\xc3\xa9g", {"\xc5\x9bni\xc3\xa9g", "\xc5\\x9bni\xc3\xa9g"}},
    };
    for (const Case &c : cases) {
        ScratchDir dir;
        writeFile(dir.file(c.name + ".mec"), readFile(Examples + "/KTR-5S.mec"));
        writeFile(dir.file(c.name + ".mep"), readFile(Examples + "/kestrel.mep"));
        const std::string word = shellWord(c.name);
        for (int set = 0; set < 2; ++set) {
            const std::string shown = c.shown[set], env = std::string(Charsets[set]) + " ";
            const std::string why = c.shown[0] + std::string(" ") + Charsets[set];
            RunResult missing = runIn(dir.path, env + quoted(Converter) + " " + shellWord(c.name + "x"));
            EXPECT_EQ(missing.err, "mep2mec: cannot open '" + shown + "x.mep': No such file or directory\n") << why;
            RunResult check = runIn(dir.path, env + quoted(MEPCHECK_BINARY) + " -- " + shellWord(c.name + "x"));
            EXPECT_EQ(check.err, "mepcheck: cannot open '" + shown + "x.mep': No such file or directory\n") << why;
            RunResult dump = runIn(dir.path, env + quoted(MECDUMP_BINARY) + " -- " + shellWord(c.name + ".mec"));
            EXPECT_EQ(dump.out.rfind(shown + ".mec: mech file, ", 0), 0u) << why << "\n" << dump.out.substr(0, 40);
            RunResult batch = runIn(dir.path, env + quoted(MEPBATCH_BINARY) + " -- " + shellWord(c.name + ".mep") +
                                                  " " + shellWord(c.name + "x.mep"));
            EXPECT_EQ(batch.out.rfind(shown + ".mep -> KTR-5S.mec: ", 0), 0u) << why << "\n" << batch.out;
            EXPECT_NE(batch.out.find("\nFailed: " + shown + "x.mep\n"), std::string::npos) << why << "\n" << batch.out;
            EXPECT_EQ(batch.err, "mepbatch: cannot open '" + shown + "x.mep': No such file or directory\n") << why;
            if (set == 1) {
                for (const RunResult *r : {&missing, &check, &dump, &batch})
                    EXPECT_FALSE(holdsC1Byte(r->out + r->err)) << why;
            }
        }
    }
}

// On a terminal the sheet's texts are DOS text: their code page 437
// characters, so that no byte of theirs is a C1 control.
TEST(Terminal, SheetTextsAsTheirCharacters) {
    ScratchDir dir;
    Sheet sheet;
    sheet.name = "Mech AB-1 Evil\x9b" "2J\x82";
    sheet.crits = {" 1 CT  (R) Zzz\x9b"};  // shown in the rear search's trace
    writeFile(dir.file("s.mep"), sheet.text());
    const char *name[] = {"AB-1 Evil\xc2\xa2" "2J\xc3\xa9\r\n", "AB-1 Evil\\x9b2J\\x82\r\n"};
    const char *trace[] = {">(R) Zzz\xc2\xa2<", ">(R) Zzz\\x9b<"};
    for (int set = 0; set < 2; ++set) {
        RunResult tty = runIn(dir.path, "script -qefc \"" + std::string(Charsets[set]) + " " + quoted(Converter) +
                                            " s\" /dev/null");
        ASSERT_EQ(tty.status, 2) << tty.err;  // its one critical line is not recognised
        EXPECT_NE(tty.out.find(name[set]), std::string::npos) << Charsets[set] << "\n" << tty.out;
        EXPECT_NE(tty.out.find(trace[set]), std::string::npos) << Charsets[set] << "\n" << tty.out;
        EXPECT_FALSE(holdsC1Byte(tty.out)) << Charsets[set];
    }
    // Redirected, the line holds the sheet's bytes as they are.
    RunResult piped = runIn(dir.path, quoted(Converter) + " s");
    EXPECT_NE(piped.out.find("AB-1 Evil\x9b" "2J\x82\n"), std::string::npos) << piped.out;
}

// mecdump's text form and mepcheck's lines show DOS texts as their code page
// 437 characters in UTF-8; on a terminal that does not read UTF-8 those
// characters' bytes would be C1 controls there (0xBE is ╛, E2 95 9B), so
// such a terminal gets the texts' bytes from 128 on as \xNN (JSON its \u
// escapes, SVG and an MTF unit their C1 bytes as \xNN). Redirected, the
// output is UTF-8 whatever the locale.
TEST(Terminal, DosTextsOfTheCompanions) {
    ScratchDir dir;
    Sheet sheet;
    sheet.name = "Mech AB-1 Evil\xbe" "2J";
    sheet.crits = {" 1 RA  Medium Laser\xbe"};
    writeFile(dir.file("s.mep"), sheet.text());
    ASSERT_EQ(runQuiet(dir.path, Converter, "s"), 2);  // its one critical line is not recognised
    struct Case {
        const char *program, *args, *shown[2];  // in UTF-8, in an 8-bit character set
    } cases[] = {
        {MECDUMP_BINARY, "AB-1.mec", {"name            \"Evil\xe2\x95\x9b" "2J\"", "name            \"Evil\\xbe2J\""}},
        {MEPCHECK_BINARY, "s", {"\"Medium\xc2\xb7Laser\xe2\x95\x9b\"", "\"Medium\xc2\xb7Laser\\xbe\""}},
        // JSON and SVG keep the character, in a form without such bytes; the
        // MTF unit is UTF-8 text, its C1 bytes escaped.
        {MECDUMP_BINARY, "--json AB-1.mec", {"\"name\": \"Evil\xe2\x95\x9b" "2J\"", "\"name\": \"Evil\\u255b2J\""}},
        {MECDUMP_BINARY, "--svg AB-1.mec", {"class=\"name\">Evil\xe2\x95\x9b" "2J<", "class=\"name\">Evil\xe2\\x95\\x9b2J<"}},
        {MEC2MTF_BINARY, "AB-1.mec", {"chassis:Evil\xe2\x95\x9b" "2J", "chassis:Evil\xe2\\x95\\x9b2J"}},
    };
    for (const Case &c : cases) {
        for (int set = 0; set < 2; ++set) {
            const std::string command = std::string(Charsets[set]) + " " + quoted(c.program) + " " + c.args;
            RunResult tty = runIn(dir.path, "script -qefc \"" + command + "\" /dev/null");
            EXPECT_NE(tty.out.find(c.shown[set]), std::string::npos) << command << "\n" << tty.out;
            if (set == 1) {
                EXPECT_FALSE(holdsC1Byte(tty.out)) << command;
            }
            RunResult piped = runIn(dir.path, command);
            EXPECT_NE(piped.out.find(c.shown[0]), std::string::npos) << command << "\n" << piped.out;
        }
    }
}

// mecdump --json on a terminal that reads UTF-8 writes no control character
// raw in any string: a file name's C1 control, as a stray byte or as UTF-8,
// and DEL are \u escapes, and the object read back is the same as the one
// written redirected, whose bytes are as they always were.
TEST(Terminal, JsonHoldsNoRawControl) {
    struct Case {
        std::string name, escaped, raw;  // the file name, its "file" on a terminal, redirected
    } cases[] = {
        {"a\x9b" "2J", "a\\u009b2J", "a\xc2\x9b" "2J"},
        {"a\xc2\x9b" "2J", "a\\u009b2J", "a\xc2\x9b" "2J"},
        {"\xc2\x85z\x7f", "\\u0085z\\u007f", "\xc2\x85z\x7f"},
        {"\xc5\x9bni\xc3\xa9g", "\xc5\x9bni\xc3\xa9g", "\xc5\x9bni\xc3\xa9g"},
    };
    for (const Case &c : cases) {
        ScratchDir dir;
        writeFile(dir.file(c.name + ".mec"), readFile(Examples + "/KTR-5S.mec"));
        const std::string command = "LC_ALL=C.UTF-8 " + quoted(MECDUMP_BINARY) + " --json -- " + shellWord(c.name + ".mec");
        writeFile(dir.file("dump.sh"), command + "\n");  // the name's bytes, out of script's quoting
        RunResult tty = runIn(dir.path, "script -qefc 'sh dump.sh' /dev/null");
        ASSERT_EQ(tty.status, 0) << tty.err;
        EXPECT_NE(tty.out.find("\"file\": \"" + c.escaped + ".mec\""), std::string::npos) << c.escaped << "\n" << tty.out;
        for (size_t i = 0; i + 1 < tty.out.size(); ++i)  // a UTF-8 C1 control: C2 80 to C2 9F
            EXPECT_FALSE(tty.out[i] == '\xc2' && (tty.out[i + 1] & 0xE0) == 0x80) << c.escaped << " at " << i;
        EXPECT_EQ(tty.out.find('\x7f'), std::string::npos) << c.escaped;
        RunResult piped = runIn(dir.path, command);
        ASSERT_EQ(piped.status, 0) << piped.err;
        EXPECT_NE(piped.out.find("\"file\": \"" + c.raw + ".mec\""), std::string::npos) << c.escaped;
        nlohmann::json shown = nlohmann::json::parse(tty.out, nullptr, false), read = nlohmann::json::parse(piped.out, nullptr, false);
        EXPECT_FALSE(shown.is_discarded()) << tty.out;
        EXPECT_EQ(shown, read) << c.escaped;
    }
}

TEST(Messages, AlwaysOneLineWithTheReasonAtTheEnd) {
    ScratchDir dir;
    RunResult newline = runIn(dir.path, quoted(Converter) + " 'a\nb'");
    EXPECT_EQ(newline.err, "mep2mec: cannot open 'a\\x0ab.mep': No such file or directory\n");

    RunResult longName = runIn(dir.path, quoted(Converter) + " " + std::string(5000, 'n'));
    EXPECT_EQ(longName.status, 1);
    EXPECT_EQ(longName.err.find('\n'), longName.err.size() - 1);
    EXPECT_LT(longName.err.size(), 500u);
    EXPECT_EQ(longName.err.rfind("mep2mec: cannot open 'nnn", 0), 0u) << longName.err;
    EXPECT_NE(longName.err.find("n...n"), std::string::npos);
    EXPECT_NE(longName.err.find("nnn.mep': File name too long\n"), std::string::npos) << longName.err;
}

TEST(Options, HelpAndVersionInEveryProgram) {
    ScratchDir dir;
    for (const char *prog : {MEP2MEC_BINARY, MECDUMP_BINARY, MEPCHECK_BINARY, MEPBATCH_BINARY}) {
        std::string name = std::string(prog).substr(std::string(prog).rfind('/') + 1);
        RunResult help = runIn(dir.path, quoted(prog) + " --help");
        EXPECT_EQ(help.status, 0) << name;
        EXPECT_EQ(help.out.rfind("Usage: " + name + " ", 0), 0u) << help.out;
        EXPECT_GT(std::count(help.out.begin(), help.out.end(), '\n'), 1) << name;
        EXPECT_EQ(help.err, "") << name;
        RunResult version = runIn(dir.path, quoted(prog) + " --version");
        EXPECT_EQ(version.status, 0) << name;
        EXPECT_EQ(version.out.rfind(name + " ", 0), 0u) << version.out;
        EXPECT_EQ(version.out.back(), '\n');
    }
    // An empty output folder is no folder.
    RunResult empty = runIn(dir.path, quoted(MEPBATCH_BINARY) + " -o '' x.mep");
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "mepbatch: cannot open the output folder '': No such file or directory\n");
    // Only the exact words are options: anything else is a design name.
    RunResult other = runIn(dir.path, quoted(Converter) + " --helpme");
    EXPECT_EQ(other.err, "mep2mec: cannot open '--helpme.mep': No such file or directory\n");
    EXPECT_EQ(listDir(dir.path), std::vector<std::string>{});
}

// The companions answer --help and --version wherever they stand before
// "--"; after it they are names.
TEST(Options, CompanionsTakeHelpAnywhereBeforeDoubleDash) {
    ScratchDir dir;
    writeFile(dir.file("KTR-5S.mec"), readFile(Examples + "/KTR-5S.mec"));
    writeFile(dir.file("kestrel.mep"), readFile(Examples + "/kestrel.mep"));
    struct Case {
        const char *binary, *operand;
    } cases[] = {
        {MECDUMP_BINARY, "KTR-5S.mec"},
        {MEPCHECK_BINARY, "kestrel"},
        {MEPBATCH_BINARY, "kestrel.mep"},
        {MEC2MEP_BINARY, "KTR-5S.mec"},
    };
    for (const Case &c : cases) {
        std::string name = std::string(c.binary).substr(std::string(c.binary).rfind('/') + 1);
        for (const char *word : {"--help", "--version"}) {
            RunResult after = runIn(dir.path, quoted(c.binary) + " " + c.operand + " " + word);
            EXPECT_EQ(after.status, 0) << name << " " << word;
            EXPECT_EQ(after.out.rfind(std::string(word) == "--help" ? "Usage: " + name + " " : name + " ", 0), 0u)
                << name << " " << word << ": " << after.out;
            RunResult named = runIn(dir.path, quoted(c.binary) + " -- " + word);
            EXPECT_EQ(named.status, 1) << name << " " << word;
            EXPECT_NE(named.err.find("'" + std::string(word)), std::string::npos) << name << ": " << named.err;
        }
    }
    EXPECT_FALSE(exists(dir.file("KTR-5S.mep")));
}

TEST(Options, DoubleDashEndsOptions) {
    ScratchDir dir;
    Sheet sheet;
    sheet.name = "Mech -x Dash";
    writeFile(dir.file("-x.mep"), sheet.text());
    ASSERT_EQ(runIn(dir.path, quoted(Converter) + " -x").status, 0);
    ASSERT_TRUE(exists(dir.file("-x.mec")));

    RunResult dump = runIn(dir.path, quoted(MECDUMP_BINARY) + " -- -x.mec");
    EXPECT_EQ(dump.status, 0) << dump.err;
    EXPECT_NE(dump.out.find("code            \"-x\""), std::string::npos);
    EXPECT_EQ(runIn(dir.path, quoted(MECDUMP_BINARY) + " -x.mec").status, 1);  // an unknown option
    EXPECT_EQ(runIn(dir.path, quoted(MECDUMP_BINARY) + " --json -- -x.mec").out[0], '{');

    EXPECT_EQ(runIn(dir.path, quoted(MEPCHECK_BINARY) + " -- -x").status, 0);

    // A file name is shown on one line, its control bytes escaped.
    writeFile(dir.file("a\033[2J\nb.mec"), readFile(dir.file("-x.mec")));
    RunResult odd = runIn(dir.path, quoted(MECDUMP_BINARY) + " -- \"$(printf 'a\\033[2J\\nb.mec')\"");
    EXPECT_EQ(odd.status, 0) << odd.err;
    EXPECT_EQ(odd.out.rfind("a\\x1b[2J\\x0ab.mec: mech file, ", 0), 0u) << odd.out.substr(0, 40);
    EXPECT_EQ(runIn(dir.path, quoted(MEPCHECK_BINARY) + " -x").status, 1);

    // mepbatch takes its options anywhere before "--".
    mkdir(dir.file("out").c_str(), 0755);
    writeFile(dir.file("k.mep"), readFile(Examples + "/kestrel.mep"));
    RunResult batch = runIn(dir.path, quoted(MEPBATCH_BINARY) + " k.mep -o out -- -x.mep");
    EXPECT_EQ(batch.status, 0) << batch.err;
    EXPECT_EQ(listDir(dir.file("out")), (std::vector<std::string>{"-x.mec", "KTR-5S.mec"}));
}

}  // namespace
