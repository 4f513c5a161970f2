// JSON text written in order, value by value, for the page's answers: a
// conversion's answer costs a fraction of what a document tree of the same
// values would, and the page makes one for every sheet of a batch.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The text so far, and whether a value stands before the next one (which
// then takes a comma).
struct JsonText {
    std::string text;
    bool comma = false;
};

// Each value is an element of the array being written (`key` null), or the
// member `key` of the object being written. `key` is the program's own ASCII
// and is written as it is.
void jsonOpen(JsonText *j, const char *key, char bracket);  // '{' or '['
void jsonClose(JsonText *j, char bracket);                  // '}' or ']'
void jsonNumber(JsonText *j, const char *key, long long n);
void jsonBool(JsonText *j, const char *key, bool b);

// A string of `len` bytes of UTF-8, as JSON writes it: a double quote, a
// backslash and the control bytes escaped, every other character as it is.
// A byte that is no part of a well-formed character (a stray continuation
// byte, a character cut short, an overlong form, a surrogate) stands as
// U+FFFD, one for each such byte or broken character.
void jsonString(JsonText *j, const char *key, const char *s, size_t len);
void jsonString(JsonText *j, const char *key, const std::string &s);

// An array of strings.
void jsonStrings(JsonText *j, const char *key, const std::vector<std::string> &list);
