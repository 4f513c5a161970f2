// The floor of a durable batch: what any program that writes one small file
// for each sheet of a folder must do, and nothing more. Lists the folder IN,
// and for each entry ending in ".mep", in name order, reads it whole and
// writes the bytes of the file BYTES under a temporary name in OUT; every 64
// files one sync of the file system makes them durable, each is renamed to
// its name (the sheet's, ending ".mec") and the folder is synced once, as
// mepbatch's groups do. Usage: batchfloor IN OUT BYTES
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t Group = 64;

bool readWhole(const std::string &path, std::string *bytes) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[1 << 16];
    bytes->clear();
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes->append(buffer, static_cast<size_t>(n));
    close(fd);
    return n == 0;
}

bool finish(int out, std::vector<std::pair<std::string, std::string>> *staged) {
    if (staged->empty()) return true;
    bool ok = syncfs(out) == 0;
    for (const auto &s : *staged) ok = renameat(out, s.first.c_str(), out, s.second.c_str()) == 0 && ok;
    ok = fsync(out) == 0 && ok;
    staged->clear();
    return ok;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: batchfloor IN OUT BYTES\n");
        return 2;
    }
    std::string content, sheet;
    if (!readWhole(argv[3], &content)) return 1;
    DIR *dir = opendir(argv[1]);
    int out = open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir == nullptr || out < 0) return 1;
    std::vector<std::string> names;
    while (dirent *e = readdir(dir)) {
        size_t len = strlen(e->d_name);
        if (len > 4 && strcmp(e->d_name + len - 4, ".mep") == 0) names.push_back(e->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    std::vector<std::pair<std::string, std::string>> staged;
    bool ok = true;
    for (const std::string &name : names) {
        if (!readWhole(std::string(argv[1]) + "/" + name, &sheet)) return 1;
        std::string target = name.substr(0, name.size() - 4) + ".mec", temporary = "." + target + ".tmp";
        int fd = openat(out, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 || write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size()) || close(fd) != 0)
            return 1;
        staged.emplace_back(temporary, target);
        if (staged.size() == Group) ok = finish(out, &staged) && ok;
    }
    ok = finish(out, &staged) && ok;
    printf("%zu files\n", names.size());
    return ok ? 0 : 1;
}
