// Helpers shared by the tests: scratch directories, captured standard output,
// sheets written from lines, and runs of the real binary.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sheet/layout.h"

// A fresh directory under the system's temporary folder, removed at the end.
struct ScratchDir {
    std::string path;
    ScratchDir();
    ~ScratchDir();
    std::string file(const std::string &name) const { return path + "/" + name; }
};

// The whole content of a file, or "<missing>" when it cannot be read.
std::string readFile(const std::string &path);
void writeFile(const std::string &path, const std::string &bytes);
bool exists(const std::string &path);
std::vector<std::string> listDir(const std::string &path);

// Sends standard output (fd 1 and stdout) to a file while alive; text() gives
// what was printed so far.
struct CapturedStdout {
    CapturedStdout();
    ~CapturedStdout();
    std::string text();
    int saved;
    std::string path;
};

// A conversion in this process: convertDesign(run, `name`) run inside `dir`, with
// standard output and standard error captured; `start`, when given, is called
// once the captures are set up, just before the run (to arm a fault).
struct InProcessRun {
    int status;
    std::string out, err;
};
InProcessRun convertInside(const std::string &dir, const char *name, const std::function<void()> &start = {});

// Runs `cmd` in `dir` through /bin/sh with standard input from /dev/null and
// gives the status, standard output and standard error.
struct RunResult {
    int status;
    std::string out, err;
};
RunResult runIn(const std::string &dir, const std::string &cmd);

// `cmd` as a user whom file permissions bind: as root (as in CI) it runs as
// nobody through setpriv, otherwise as it is.
std::string unprivileged(const std::string &cmd);

// A design sheet: 34 header lines, the count line and its lines, three
// headings and 78 critical lines, all given with "\n" endings. Critical lines
// that are not given are empty, and register nothing.
struct Sheet {
    std::string name = "Mech AB-1 Alpha";
    std::string origin = "Inner Sphere", year = "2750";
    std::map<int, std::string> values = {  // by sheet line: a value line of HeaderLines each
        {BodyLine, "Biped"},   {TonsLine, "50"},      {EngineLine, "Fusion"},        {HeatSinkTypeLine, "Single"},
        {StructureLine, "Standard"}, {ArmourTypeLine, "Standard"}, {WalkLine, "5"}, {JumpLine, "3"}, {HeatSinksLine, "10"}};
    std::vector<std::string> locations;  // 11 location lines; defaults when empty
    std::string count = "0";
    std::vector<std::string> counted;  // the lines the count skips
    std::vector<std::string> crits;    // up to 78 critical lines
    std::string text() const;
};

// Why `bytes` is not a well-formed mech file of 70 + n + c + 2W + 4S bytes
// with its four section markers in place, or "" when it is one.
std::string mechFileProblem(const std::string &bytes);

// Runs the binary with one argument in `dir`, without a shell, output
// discarded; gives the exit status.
int runQuiet(const std::string &dir, const std::string &binary, const std::string &arg);
