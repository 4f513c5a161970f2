// JSON text written in order; see json.h.
#include "base/json.h"

#include "base/formatter.h"

namespace {

// The comma before a value that follows another, and the value's name.
void begin(JsonText *j, const char *key) {
    if (j->comma) j->text += ',';
    j->comma = true;
    if (key != nullptr) {
        j->text += '"';
        j->text += key;
        j->text += "\":";
    }
}

// How many bytes at `s` (`len` of them, at least 1) a broken character takes:
// its lead byte and the continuation bytes that could still follow it, up
// to the first byte that cannot (which begins what comes next). A byte that
// begins no character takes itself alone.
size_t brokenLength(const unsigned char *s, size_t len) {
    unsigned char lead = s[0];
    size_t follow;
    unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range; later ones are 0x80 to 0xBF
    if (lead >= 0xC2 && lead <= 0xDF) {
        follow = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        follow = 2;
        if (lead == 0xE0) lo = 0xA0;  // below: an overlong form
        if (lead == 0xED) hi = 0x9F;  // above: a surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        follow = 3;
        if (lead == 0xF0) lo = 0x90;  // below: an overlong form
        if (lead == 0xF4) hi = 0x8F;  // above: beyond U+10FFFF
    } else {
        return 1;
    }
    size_t n = 1;
    while (n <= follow && n < len && s[n] >= lo && s[n] <= hi) {
        ++n;
        lo = 0x80;
        hi = 0xBF;
    }
    return n;
}

// The length of the well-formed character at `s`, or 0.
size_t characterLength(const unsigned char *s, size_t len) {
    if (s[0] < 0x80) return 1;
    size_t n = brokenLength(s, len);
    size_t want = s[0] >= 0xF0 ? 4 : s[0] >= 0xE0 ? 3 : 2;
    return s[0] >= 0xC2 && s[0] <= 0xF4 && n == want ? n : 0;
}

}  // namespace

void jsonOpen(JsonText *j, const char *key, char bracket) {
    begin(j, key);
    j->text += bracket;
    j->comma = false;
}

void jsonClose(JsonText *j, char bracket) {
    j->text += bracket;
    j->comma = true;
}

void jsonNumber(JsonText *j, const char *key, long long n) {
    begin(j, key);
    char digits[24];
    j->text.append(digits, static_cast<size_t>(putDecimal(digits, n) - digits));
}

void jsonBool(JsonText *j, const char *key, bool b) {
    begin(j, key);
    j->text += b ? "true" : "false";
}

void jsonString(JsonText *j, const char *key, const char *s, size_t len) {
    begin(j, key);
    std::string &out = j->text;
    out += '"';
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s);
    size_t i = 0;
    while (i < len) {
        // A run of bytes that stand as they are, copied at once.
        size_t plain = i;
        while (plain < len && p[plain] >= 0x20 && p[plain] < 0x80 && p[plain] != '"' && p[plain] != '\\') ++plain;
        out.append(s + i, plain - i);
        i = plain;
        if (i == len) break;
        unsigned char c = p[i];
        if (c >= 0x80) {
            size_t n = characterLength(p + i, len - i);
            if (n > 0) {
                out.append(s + i, n);
                i += n;
            } else {
                out += "\xEF\xBF\xBD";
                i += brokenLength(p + i, len - i);
            }
            continue;
        }
        ++i;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out += "0123456789abcdef"[c >> 4];
            out += "0123456789abcdef"[c & 15];
        }
    }
    out += '"';
}

void jsonString(JsonText *j, const char *key, const std::string &s) { jsonString(j, key, s.data(), s.size()); }

void jsonStrings(JsonText *j, const char *key, const std::vector<std::string> &list) {
    jsonOpen(j, key, '[');
    for (const std::string &s : list) jsonString(j, nullptr, s);
    jsonClose(j, ']');
}
