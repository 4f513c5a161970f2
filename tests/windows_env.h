// POSIX's setenv and unsetenv, which suites that set the locale's variables
// call, for their Windows build (given to every test source there).
#pragma once

#include <cstdlib>

inline int setenv(const char *name, const char *value, int) { return _putenv_s(name, value); }
inline int unsetenv(const char *name) { return _putenv_s(name, ""); }
