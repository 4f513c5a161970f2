// Extended attributes and access lists carried over to a replacing file,
// through the raw attribute calls: an access list is copied as the bytes the
// system keeps it in, so nothing in it is lost or reinterpreted.
#include "base/attributes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

#include "base/formatter.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/xattr.h>

namespace {

constexpr const char AccessList[] = "system.posix_acl_access";

// An access list as the system stores it: a 4-byte version, then 8 bytes an
// entry (tag and rights, 16 bits each, and an id of 32 bits), little-endian.
constexpr size_t AclHeader = 4, AclEntry = 8;
constexpr unsigned TagOwningGroup = 0x04, TagOthers = 0x20;

unsigned le16(const unsigned char *p) { return p[0] | unsigned(p[1]) << 8; }

// The rights (rwx, 0 to 7) of the entry tagged `tag`, or -1 when it has none.
int aclRights(const unsigned char *acl, size_t len, unsigned tag) {
    for (size_t at = AclHeader; at + AclEntry <= len; at += AclEntry)
        if (le16(acl + at) == tag) return static_cast<int>(le16(acl + at + 2) & 7);
    return -1;
}

// Narrows the owning group's entry to the others' rights.
void narrowOwningGroup(unsigned char *acl, size_t len) {
    int others = aclRights(acl, len, TagOthers);
    for (size_t at = AclHeader; at + AclEntry <= len; at += AclEntry)
        if (le16(acl + at) == TagOwningGroup) acl[at + 2] &= static_cast<unsigned char>(others < 0 ? 0 : others);
}

// The attribute calls on a descriptor refuse an O_PATH one; /proc names the
// same file for the calls on a path.
const char *procPath(int fd, char (&path)[32]) {
    *putDecimal(putBytes(path, "/proc/self/fd/", 14), fd) = 0;
    return path;
}

ssize_t listAttributes(int fd, char *names, size_t size) {
    ssize_t n = flistxattr(fd, names, size);
    char path[32];
    return n >= 0 || errno != EBADF ? n : listxattr(procPath(fd, path), names, size);
}

ssize_t readAttribute(int fd, const char *name, unsigned char *value, size_t size) {
    ssize_t n = fgetxattr(fd, name, value, size);
    char path[32];
    return n >= 0 || errno != EBADF ? n : getxattr(procPath(fd, path), name, value, size);
}

bool unsupported(int err) { return err == ENOTSUP || err == ENOSYS; }

// Records the attribute that could not be copied and why; gives 1, the
// status of a failed step, as every helper that records a failure does.
int fail(AttributeFailure *failure, const char *name, int err) {
    copyText(failure->name, sizeof failure->name, name);
    failure->err = err;
    return 1;
}

}  // namespace

int copyAttributes(int from, int to, bool groupKept, bool *hasAccessList, AttributeFailure *failure) {
    // The system's own limits: 64 KiB of names, 64 KiB a value. The buffers
    // are the process's, kept from one copy to the next and left unfilled
    // (the calls fill what they give): taken from the heap for each copy,
    // their 192 KiB made the C library grow the heap and give it back to the
    // system every time, calls of their own for each file a batch replaces.
    constexpr size_t Limit = 1 << 16;
    static char names[Limit];
    static unsigned char value[Limit], held[Limit];
    *hasAccessList = false;
    ssize_t n = listAttributes(from, names, Limit);
    if (n < 0 && !unsupported(errno)) return fail(failure, "(the list of attributes)", errno);
    for (ssize_t at = 0; n > 0 && at < n; at += static_cast<ssize_t>(strlen(names + at)) + 1) {
        const char *name = names + at;
        ssize_t len = readAttribute(from, name, value, Limit);
        if (len < 0 && errno == ENODATA) continue;  // removed since the list was read
        if (len < 0) return fail(failure, name, errno);
        if (strcmp(name, AccessList) == 0) {
            *hasAccessList = true;
            if (!groupKept) narrowOwningGroup(value, static_cast<size_t>(len));
        }
        ssize_t heldLen = fgetxattr(to, name, held, Limit);
        if (heldLen == len && memcmp(held, value, static_cast<size_t>(len)) == 0) continue;
        if (fsetxattr(to, name, value, static_cast<size_t>(len), 0) != 0) return fail(failure, name, errno);
    }
    // A folder's default list is no part of the file replaced.
    if (!*hasAccessList && fremovexattr(to, AccessList) != 0 && errno != ENODATA && !unsupported(errno))
        return fail(failure, AccessList, errno);
    return 0;
}

#else

int copyAttributes(int, int, bool, bool *hasAccessList, AttributeFailure *) {
    *hasAccessList = false;
    return 0;
}

#endif
