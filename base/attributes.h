// The protection a replaced file carries beyond its permission bits: its
// extended attributes, the POSIX access list among them. The safe replace
// puts them on the new file before it takes the name, so a replaced file
// keeps who may read it and what was noted on it. Kept apart from the
// replace itself because only systems with extended attributes have them.
#pragma once

#include <cstddef>
#include <sys/types.h>

// Where copyAttributes stopped: the attribute that could not be copied.
struct AttributeFailure {
    char name[256];  // "user.origin", "system.posix_acl_access"
    int err;
};

// Copies every extended attribute of the file open as `from` (which may be
// an O_PATH descriptor, for a file the user may write but not read) onto the
// new file `to`, still private to its owner, and removes an access list `to`
// took from its folder's default when `from` has none. An attribute `to`
// already holds with the same value is left as it is (a label the system
// gave it). With `groupKept` false (`to` has another group than `from`), the
// access list's entry for the owning group is narrowed to the others'
// rights, so that the other group gains nothing. `*hasAccessList` tells
// whether `from` has an access list. Returns 0, or 1 with the attribute that
// could not be read or set in `failure`.
int copyAttributes(int from, int to, bool groupKept, bool *hasAccessList, AttributeFailure *failure);

