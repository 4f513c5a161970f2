// Test helpers of the Windows build, for the suites that run there: scratch
// folders and captured standard output.
#include "support.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

// Supplies scratch folders, folder listings and the capture of standard output through
// std::filesystem and the C runtime's descriptor calls. Temporary names join the process id and a
// counter, which keeps objects of one process and of parallel processes apart. If a folder of that
// name is already there, create_directory returns false without an error and the loop tries the
// next number, while a real error ends the program.
ScratchDir::ScratchDir() {
    static unsigned counter;
    for (;;) {
        fs::path p = fs::temp_directory_path() /
                     ("mep2mec-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter));
        std::error_code error;
        if (fs::create_directory(p, error)) {
            path = p.generic_string();
            return;
        }
        if (error) {
            perror("scratch folder");
            abort();
        }
    }
}

ScratchDir::~ScratchDir() {
    std::error_code error;
    fs::remove_all(path, error);
}

bool exists(const std::string &path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

std::vector<std::string> listDir(const std::string &path) {
    std::vector<std::string> names;
    std::error_code error;
    // A folder that cannot be opened gives an end iterator, hence an empty list.
    for (const fs::directory_entry &e : fs::directory_iterator(path, error)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

CapturedStdout::CapturedStdout() {
    static unsigned counter;
    path = (fs::temp_directory_path() /
            ("mep2mec-out-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter)))
               .string();
    // Binary mode keeps "\n" as one byte in the capture.
    int fd = _open(path.c_str(), _O_CREAT | _O_TRUNC | _O_WRONLY | _O_BINARY, 0600);
    fflush(stdout);
    saved = _dup(1);
    _dup2(fd, 1);
    _close(fd);
}

CapturedStdout::~CapturedStdout() {
    fflush(stdout);
    // This closes the last descriptor of the capture file, which Windows would otherwise refuse to
    // remove.
    _dup2(saved, 1);
    _close(saved);
    std::error_code error;
    fs::remove(path, error);
}

std::string CapturedStdout::text() {
    fflush(stdout);
    return readFile(path);
}
