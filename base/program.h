// What every program of the project does at its start and at its end, as
// careful Unix tools do, so that no program has a copy of its own.
#pragma once

#include <cstddef>

// The project's version, from project() in CMakeLists.txt.
constexpr const char *ProgramVersion = MEP2MEC_VERSION;

// Names the program in diagnostics, then makes the process safe to run in any
// surroundings: descriptors 0, 1 and 2 are made open (a closed one is opened
// onto /dev/null, read-only for 0 and 1, so a closed standard output still
// fails to take output; write-only for 2), so no file the program opens can
// take their place; SIGPIPE and SIGXFSZ are ignored, so a reader that went
// away or a file size limit is a write error like any other; and SIGTERM,
// SIGINT, SIGHUP and SIGQUIT first remove the temporary files being written,
// then end the program by the same signal.
void startProgram(const char *name);
// The same, and the command line as the system gives it: on Windows the
// arguments are taken as Unicode and given as UTF-8, so any file name
// reaches the program.
void startProgram(const char *name, int argc, char ***argv);

// The program's help text: its usage line and a short description.
struct ProgramHelp {
    const char *usage;        // "Usage: mecdump [--json] [--] FILE.mec"
    const char *description;  // one or more lines, each ended by '\n'
};

// The meaning of the exit status, the same words in every program's help.
constexpr const char *ExitStatusWords = "Exit status: 0 clean, 2 done but something was warned of or lost, 1 failed.";

// For `--help` prints the usage, the description and ExitStatusWords on
// standard output, for
// `--version` the program's name and version; gives true when `arg` was one
// of the two words (the caller then ends with finishProgram(0)).
bool standardOption(const char *arg, const ProgramHelp &help);

// One option of a companion program: its word, and either a flag it sets or
// a value (the next word) it takes.
struct Option {
    const char *word;
    bool *flag;
    const char **value;
};

// How a command line was taken.
enum class Parsed { Ok, Done, Usage };

// Sorts the command line into the options of `options` (which may stand
// anywhere before "--") and the operands, at least `minOperands` and at most
// `maxOperands` of them, into `operands`. --help and --version are
// answered on standard output (Done); an unknown option, a missing value or
// a wrong number of operands prints the usage line on standard error (Usage).
Parsed parseArguments(int argc, char **argv, const ProgramHelp &help, const Option *options, size_t nOptions,
                      size_t minOperands, size_t maxOperands, const char **operands);

// Ends a program: the lines that never reached standard output are a failure
// too, reported on one line, and make the status 1. Returns the status.
int finishProgram(int status);
