// Test helpers.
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
#include <fstream>
#include <sstream>

#include "sheet/layout.h"

ScratchDir::ScratchDir() {
    char tmpl[] = "/tmp/mep2mec-test-XXXXXX";
    path = mkdtemp(tmpl);
    chmod(path.c_str(), 0777);
}

ScratchDir::~ScratchDir() {
    std::string cmd = "rm -rf '" + path + "'";
    if (system(cmd.c_str()) != 0) perror("rm");
}

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool exists(const std::string &path) {
    struct stat st;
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

std::string Sheet::text() const {
    // The header: every line the layout names, the others empty but the title.
    std::vector<std::string> lines(FirstLocationLine - 1);
    lines[TitleLine - 1] = "Design sheet";
    const struct {
        int line;
        const std::string &value;
    } header[] = {{NameLine, name},          {OriginLine, origin},        {YearLine, year},
                  {BodyLine, type},          {TonsLine, tons},            {EngineLine, engine},
                  {HeatSinkTypeLine, heatSinkType}, {StructureLine, structure}, {ArmourTypeLine, armour},
                  {WalkLine, walk},          {JumpLine, jump},            {HeatSinksLine, heatSinks}};
    for (const auto &h : header) lines[h.line - 1] = h.value;
    std::vector<std::string> locs = locations;
    if (locs.empty())
        locs = {"HD09        03", "LA10        08", "LT15        12", "LT05", "CT20        16", "CT06",
                "RT15        12", "RT05", "RA10        08", "LL12        12", "RL12        12"};
    lines.insert(lines.end(), locs.begin(), locs.end());
    lines.push_back(count);
    lines.insert(lines.end(), counted.begin(), counted.end());
    lines.insert(lines.end(), {"====", "Critical hits", "----"});
    for (size_t i = 0; i < CritLines; ++i) lines.push_back(i < crits.size() ? crits[i] : "");
    std::string s;
    for (const std::string &l : lines) s += l + "\n";
    return s;
}

#include <spawn.h>

#include "output/mecfile.h"

std::string mechFileProblem(const std::string &bytes) {
    MechFileView view;
    MechFileError error{};
    auto data = reinterpret_cast<const unsigned char *>(bytes.data());
    if (parseMechFile(data, bytes.size(), &view, &error) != 0)
        return "offset " + std::to_string(error.offset) + ": " + error.why;
    size_t slots = 0;
    for (int n : view.slots) slots += static_cast<size_t>(n);
    if (bytes.size() != layoutOf(view.nameLen, view.codeLen, static_cast<size_t>(view.weapons), slots).size)
        return "length " + std::to_string(bytes.size()) + " does not follow the counts";
    size_t marker[4];
    sectionMarkers(view, marker);
    for (size_t m : marker)
        if (data[m] != 127) return "no section marker at " + std::to_string(m);
    return "";
}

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
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, environ) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#include <gtest/gtest.h>

#include "driver/run.h"

InProcessRun convertInside(const std::string &dir, const char *name, const std::function<void()> &start) {
    char cwd[4096];
    EXPECT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(chdir(dir.c_str()), 0);
    InProcessRun r;
    testing::internal::CaptureStderr();
    {
        CapturedStdout captured;
        if (start) start();
        r.status = convertDesign(name);
        r.out = captured.text();
    }
    r.err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(chdir(cwd), 0);
    return r;
}
