// The fault a test has armed: the next call of that name fails with errnum.
#pragma once

struct Fault {
    const char *call;  // "create" (openat with O_CREAT), "fdopen", "fwrite", "fflush", "fclose", "fsync", "rename", "read"
    int errnum;
};
extern Fault ArmedFault;

// The calls that make a replace durable, in the order they were made: "create
// <name>" for each created file, "fsync file", "rename", "fsync folder".
#include <string>
#include <vector>
extern std::vector<std::string> CallLog;
