// Start and end of every program.
#include "base/program.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "base/os.h"
#include "base/replace.h"

void startProgram(const char *name) {
    ProgramName = name;
    osStartProcess();
    removeTemporaryOnSignals();
}

void startProgram(const char *name, int argc, char ***argv) {
    startProgram(name);
    *argv = osArguments(argc, *argv);
}

bool standardOption(const char *arg, const ProgramHelp &help) {
    if (strcmp(arg, "--help") == 0) {
        printf("%s\n%s%s\n", help.usage, help.description, ExitStatusWords);
        return true;
    }
    if (strcmp(arg, "--version") == 0) {
        printf("%s %s\n", ProgramName, ProgramVersion);
        return true;
    }
    return false;
}

namespace {

// The option whose word is `arg` (the last of that word), or nullptr.
const Option *optionOf(const char *arg, const Option *options, size_t nOptions) {
    const Option *option = nullptr;
    for (size_t k = 0; k < nOptions; ++k)
        if (strcmp(arg, options[k].word) == 0) option = &options[k];
    return option;
}

}  // namespace

Parsed parseArguments(int argc, char **argv, const ProgramHelp &help, const Option *options, size_t nOptions,
                      size_t minOperands, size_t maxOperands, const char **operands) {
    size_t n = 0;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (!optionsEnded && arg[0] == '-' && arg[1] != 0) {
            if (strcmp(arg, "--") == 0) {
                optionsEnded = true;
                continue;
            }
            if (standardOption(arg, help)) return Parsed::Done;
            const Option *option = optionOf(arg, options, nOptions);
            if (option == nullptr || (option->value != nullptr && i + 1 >= argc)) {
                n = maxOperands + 1;  // an unknown option, or one without its value
                break;
            }
            if (option->flag != nullptr) *option->flag = true;
            if (option->value != nullptr) *option->value = argv[++i];
            continue;
        }
        if (n == maxOperands) {
            n = maxOperands + 1;
            break;
        }
        operands[n++] = arg;
    }
    if (n >= minOperands && n <= maxOperands) return Parsed::Ok;
    fprintf(stderr, "%s\n", help.usage);
    return Parsed::Usage;
}

int finishProgram(int status) {
    // A failed write of an earlier flush left its errno, which nothing
    // since has reason to change; a flush that fails now sets its own.
    if (fflush(stdout) != 0 || ferror(stdout)) {
        report("cannot write standard output: %s", strerror(errno != 0 ? errno : EIO));
        status = 1;
    }
    return status;
}
