// The fault a test has armed: the next call of that name fails with errnum.
// A program linked with the shim takes its fault from the environment:
// MEP2MEC_FAULT=CALL:ERRNUM arms CALL at start-up.
#pragma once

struct Fault {
    // "create" (openat with O_CREAT), "fchmod", "write" (of a file, not of
    // the standard streams), "short write" (the next write of a file takes
    // half its bytes, and the one after fails), "close" (of a file open for
    // writing), "fsync" (the next one, of a file or a folder), "fsync
    // folder", "syncfs", "rename", "read"; "fifo for PATH", "device for
    // PATH": PATH replaced by a FIFO, or a link to a device, just before it
    // is opened for reading; "no letter case": from then on every mech
    // file's name taken in lower case, as a disk whose names know no letter
    // case takes it; "no listing types": from then on every folder listing
    // tells no entry's type (DT_UNKNOWN), as some file systems' listings;
    // "signal before create", "signal at create": the signal numbered
    // errnum raised just before a file is created, or just after the system
    // made it, before its descriptor reaches the caller
    const char *call;
    int errnum;
};
extern Fault ArmedFault;

// The calls that make a replace durable, in the order they were made: "create
// <name>" for each created file, "fsync file", "rename", "fsync folder".
#include <string>
#include <vector>
extern std::vector<std::string> CallLog;
