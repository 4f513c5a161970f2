// The fault a test has armed: the next call of that name fails with errnum.
#pragma once

struct Fault {
    const char *call;  // "create" (openat with O_CREAT), "fdopen", "fwrite", "fflush", "fclose", "rename", "read"
    int errnum;
};
extern Fault ArmedFault;
