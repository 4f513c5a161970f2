// What the safe replace does the same on every system: the line of a failed
// replace, and the output file of a program's -o, by the platform layer.
#include <cerrno>
#include <cstring>
#include <string>

#include "base/console.h"
#include "base/os.h"
#include "base/replace.h"

void reportReplaceFailure(const Replacement *r, const char *failed, int err, bool left) {
    if (left)
        report("cannot %s '%s': %s; its temporary file '%s' is left behind", failed, r->target, osErrorText(err),
               r->temporary);
    else
        report("cannot %s '%s': %s", failed, r->target, osErrorText(err));
}

int replaceOutput(const char *path, const unsigned char *bytes, size_t len, const char *what) {
    std::string folder;
    const char *name = osSplitPath(path, &folder);
    if (*name == 0 || strlen(name) >= sizeof Replacement{}.target) {
        report("cannot write '%s': %s", path, strerror(*name == 0 ? EISDIR : ENAMETOOLONG));
        return 1;
    }
    int dir = osOpenFolder(folder.c_str());
    if (dir < 0) {
        report("cannot open '%s': %s", folder.c_str(), strerror(errno));
        return 1;
    }
    if (osEntryKind(dir, name) == EntryKind::Other) {
        report("cannot write '%s': not a regular file (leave out -o to print the %s)", path, what);
        osCloseFolder(dir);
        return 1;
    }
    Replacement r;
    int status = beginReplace(&r, dir, name);
    if (status == 0) status = finishReplace(&r, bytes, len);
    osCloseFolder(dir);
    return status;
}

bool sameFile(const char *input, const char *output) { return osSameFile(input, output); }
