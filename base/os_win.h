// What the two Windows files of the platform layer share: UTF-8 and UTF-16,
// the paths of folder handles, and the errno of a system error.
#pragma once

#include <string>

std::wstring widePath(const char *utf8);
std::string utf8Path(const wchar_t *wide);

// The path of `name` in the folder handle `folder` of base/os.h.
std::wstring pathInFolder(int folder, const char *name);

// Puts the console back as the program found it (its code page, its text
// attribute), for an end that skips the exit handlers.
void restoreConsole();

// The errno that stands for the system error `error` (of GetLastError).
int errnoOf(unsigned long error);
