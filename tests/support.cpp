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
#include <fstream>
#include <sstream>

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
    std::string out = dir + "/.stdout", err = dir + "/.stderr";
    std::string full = "cd '" + dir + "' && { " + cmd + " ; } </dev/null >'" + out + "' 2>'" + err + "'";
    int raw = system(full.c_str());
    RunResult r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(out), readFile(err)};
    unlink(out.c_str());
    unlink(err.c_str());
    return r;
}

std::string Sheet::text() const {
    std::vector<std::string> lines = {"Design sheet", name, "", "", "", "", "", "",
                                      origin, year, type, tons, engine, heatSinkType, structure, armour,
                                      walk, jump, heatSinks, "", "", "", ""};
    std::vector<std::string> locs = locations;
    if (locs.empty())
        locs = {"HD09        03", "LA10        08", "LT15        12", "LT05", "CT20        16", "CT06",
                "RT15        12", "RT05", "RA10        08", "LL12        12", "RL12        12"};
    lines.insert(lines.end(), locs.begin(), locs.end());
    lines.push_back(count);
    lines.insert(lines.end(), counted.begin(), counted.end());
    lines.insert(lines.end(), {"====", "Critical hits", "----"});
    for (size_t i = 0; i < 78; ++i) lines.push_back(i < crits.size() ? crits[i] : "   HD  -");
    std::string s;
    for (const std::string &l : lines) s += l + "\n";
    return s;
}
