// Test helpers of the POSIX build: scratch folders, captured output and runs
// of the binaries.
#include "support.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

// Makes temporary folders, diverts the process's own standard output and runs commands as child
// processes. ScratchDir and CapturedStdout tie that to their lifetime: the constructor sets it up
// and the destructor undoes it. runIn goes through the shell and reads both streams back from
// files, while runQuiet spawns the binary directly and keeps only the exit status. The folder made
// here is opened to 0777 because mkdtemp gives 0700, which would shut out a command run through
// unprivileged().
ScratchDir::ScratchDir() {
    char tmpl[] = "/tmp/mep2mec-test-XXXXXX";
    path = mkdtemp(tmpl);
    chmod(path.c_str(), 0777);
}

ScratchDir::~ScratchDir() {
    std::string cmd = "rm -rf '" + path + "'";
    if (system(cmd.c_str()) != 0) perror("rm");
}

bool exists(const std::string &path) {
    struct stat st;
    // lstat looks at a link itself, so a dangling link counts as existing.
    return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> listDir(const std::string &path) {
    std::vector<std::string> names;
    if (DIR *d = opendir(path.c_str())) {
        while (dirent *e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

CapturedStdout::CapturedStdout() {
    char tmpl[] = "/tmp/mep2mec-out-XXXXXX";
    int fd = mkstemp(tmpl);
    path = tmpl;
    // Text still buffered belongs to the old output; unflushed, it would land in the capture.
    fflush(stdout);
    saved = dup(1);
    dup2(fd, 1);
    close(fd);
}

CapturedStdout::~CapturedStdout() {
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    unlink(path.c_str());
}

std::string CapturedStdout::text() {
    fflush(stdout);
    return readFile(path);
}

RunResult runIn(const std::string &dir, const std::string &cmd) {
    // The captures stay outside `dir`, which a test may have made unwritable.
    char outName[] = "/tmp/mep2mec-stdout-XXXXXX", errName[] = "/tmp/mep2mec-stderr-XXXXXX";
    close(mkstemp(outName));
    close(mkstemp(errName));
    std::string out = outName, err = errName;
    // The braces put the whole of `cmd` under the redirections. If cd fails, the group is skipped,
    // the captures stay empty and the status is that of cd.
    std::string full = "cd '" + dir + "' && { " + cmd + " ; } </dev/null >'" + out + "' 2>'" + err + "'";
    int raw = system(full.c_str());
    RunResult r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(out), readFile(err)};
    unlink(out.c_str());
    unlink(err.c_str());
    return r;
}

std::string unprivileged(const std::string &cmd) {
    return geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " + cmd : cmd;
}

#include <spawn.h>

extern char **environ;

int runQuiet(const std::string &dir, const std::string &binary, const std::string &arg) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    char *argv[] = {const_cast<char *>(binary.c_str()), const_cast<char *>(arg.c_str()), nullptr};
    pid_t pid;
    int status = -1;
    // When the spawn fails, status stays -1, which does not read as a normal exit, so the result
    // is -1, as for a child killed by a signal.
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, environ) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
