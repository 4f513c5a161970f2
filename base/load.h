// Reading a whole input file into memory, as the programs that take text
// formats other than the sheet do.
#pragma once

#include <cstddef>
#include <string>

// Reads the file `path` into `bytes`. A directory is refused (EISDIR), and
// so is a file of more than `max` bytes, at its first byte past them.
// Returns 0, or 1 after one line on standard error.
int loadFile(const char *path, size_t max, std::string *bytes);

// The same for a file a folder listing gave, which is never waited on:
// anything but a regular file is refused ("cannot read PATH: not a regular
// file (a FIFO)").
int loadEntry(const char *path, size_t max, std::string *bytes);
